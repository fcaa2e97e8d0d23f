// The seam through which a compile is heard, and the compile into memory that tools run on it:
// the same output and console as vornc's own run, every event in its order, and a listener that
// lets the compile go on past undefined variables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/compile_listener.h"
#include "driver/end_in_process.h"
#include "driver/run.h"
#include "scanner/scanner.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// A memory file that holds text, read from its start.
class SourceBytes {
 public:
  explicit SourceBytes(const std::string& text) : fd_(::memfd_create("seam-source", MFD_CLOEXEC)) {
    EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~SourceBytes() { ::close(fd_); }
  SourceBytes(const SourceBytes&) = delete;
  SourceBytes& operator=(const SourceBytes&) = delete;
  [[nodiscard]] int Fd() const { return fd_; }

 private:
  int fd_;
};

struct MemoryRun {
  vornc::InProcessEnd end;
  std::string assembly;
  std::string console;
};

MemoryRun CompileText(const std::string& source, vornc::CompileListener* listener) {
  const SourceBytes bytes(source);
  MemoryRun run;
  vornc::MemoryCompile compile;
  compile.source_fd = bytes.Fd();
  compile.source_name = "prog.bas";
  compile.assembly = &run.assembly;
  compile.console = &run.console;
  compile.listener = listener;
  run.end = vornc::RunInProcess([&] { return vornc::CompileInMemory(compile); });
  return run;
}

// Everything a listener hears, as text, one event a line; the listener goes on past every name
// it does not find (or stops at the first, when told to).
class Recorder final : public vornc::CompileListener {
 public:
  explicit Recorder(bool go_on = true) : go_on_(go_on) {}

  std::vector<std::string> events;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_output;  // of each line, from and to

  void LineBegins(std::int64_t number, std::uint64_t output_offset) override {
    origins_.Store(number, vornc::LineBuffer.length);
    events.push_back("line " + std::to_string(number));
    begin_ = output_offset;
  }
  void LineEnds(std::uint64_t output_offset) override {
    for (int i = 0; i < notes.read_count; ++i) {
      const vornc::BehindLineRead& read = notes.reads[static_cast<std::size_t>(i)];
      std::string text = "read " + std::to_string(read.from) + "-" + std::to_string(read.to) + " '";
      for (int p = read.from; p <= read.to; ++p)
        text += static_cast<char>(vornc::LineBuffer.at[static_cast<std::size_t>(p)]);
      events.push_back(text + "' left by " + std::to_string(origins_.LeftBy(read.from)));
    }
    for (int i = 0; i < notes.label_count; ++i) {
      const vornc::LabelNote& label = notes.labels[static_cast<std::size_t>(i)];
      events.push_back("label " + std::to_string(label.number) + " at " +
                       std::to_string(label.offset));
    }
    line_output.emplace_back(begin_, output_offset);
  }
  void LinesEnd(std::uint64_t output_offset) override {
    events.push_back("end " + std::to_string(output_offset));
  }
  bool NameNotFound(vornc::LinePiece name) override {
    events.push_back("undefined '" + std::string(name) + "' at " +
                     std::to_string(vornc::PositionOf(name)));
    return go_on_;
  }

 private:
  bool go_on_;
  vornc::LineOrigins origins_;
  std::uint64_t begin_ = 0;
};

TEST(SeamTest, InMemoryTheGoldenProgramsGiveVorncsOutputConsoleAndStatus) {
  const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden";
  for (const std::string& name : testing_support::GoldenNames()) {
    const MemoryRun run = CompileText(testing_support::ReadFile(golden / (name + ".bas")), nullptr);
    const int status = testing_support::GoldenStatus(name);
    EXPECT_EQ(run.end.status, status) << name;
    EXPECT_EQ(run.end.ended_early, status != 0) << name;
    EXPECT_EQ(run.assembly, testing_support::ReadFile(golden / (name + ".asm"))) << name;
    EXPECT_EQ(run.console, testing_support::ReadFile(golden / (name + ".out"))) << name;
  }
}

TEST(SeamTest, AListenerHearsEveryEventInOrderAndGoesOnPastUndefinedNames) {
  // Line 2's name scan reads the "n" line 1 left at position 5; line 3 looks up two names that
  // are not declared, "x " with its blank; line 4 reads the ";" line 3 left behind "bc".
  Recorder recorder;
  const MemoryRun run = CompileText(
      "defint counter;\r\nvar\r\nlet x =y;\r\nlet a=bc\r\nprint \"hi\";\r\n", &recorder);
  EXPECT_EQ(run.end.status, 0) << run.console;
  EXPECT_FALSE(run.end.ended_early);
  const std::vector<std::string> expected = {
      "line 1",
      "label 0 at " + std::to_string(recorder.line_output[0].first + 6),
      "label 0 at " + std::to_string(recorder.line_output[0].first + 24),
      "line 2",
      "read 5-5 'n' left by 1",
      "line 3",
      "undefined 'x ' at 5",
      "undefined 'y' at 8",
      "line 4",
      "undefined 'a' at 5",
      "undefined 'bc' at 7",
      "read 9-9 ';' left by 3",
      "line 5",
      "label 1 at " + std::to_string(recorder.line_output[4].first + 6),
      "label 2 at " + std::to_string(recorder.line_output[4].first + 10),
      "label 1 at " + std::to_string(recorder.line_output[4].first + 26),
      "label 2 at " + std::to_string(recorder.line_output[4].first + 36),
      "end " + std::to_string(recorder.line_output[4].second),
  };
  EXPECT_EQ(recorder.events, expected);
  // Each line's assembly lines, as the offsets of its events cut them out of the output.
  const auto text_of = [&](std::size_t line) {
    const auto [from, to] = recorder.line_output[line];
    return run.assembly.substr(from, to - from);
  };
  EXPECT_EQ(text_of(0), "\tbra\tS0\r\ncounter\tdw\t0\r\nS0\r\n");
  EXPECT_EQ(text_of(1), "n\tdw\t0\r\n");
  EXPECT_EQ(text_of(2), "\tldx\ty\r\n\tstx\tx \r\n");
  EXPECT_EQ(text_of(3), "\tldx\tbc\r\n\tstx\ta\r\n");
  EXPECT_EQ(text_of(4), "\tjmp\tS1\r\nS2\r\n\tdb\t'hi',0\r\nS1\r\n\tldx\t#S2\r\n\tint\t$23\r\n");
  EXPECT_NE(run.console.find("Compiling finished."), std::string::npos);
}

TEST(SeamTest, AListenerThatSaysStopEndsTheRunAsVorncDoes) {
  Recorder recorder(false);
  const MemoryRun run =
      CompileText("defint a;\r\nlet a=01;\r\nlet b=a;\r\nlet c=a;\r\n", &recorder);
  EXPECT_TRUE(run.end.ended_early);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(recorder.events.back(), "undefined 'b' at 5");
  EXPECT_NE(run.console.find("Line: 3\rVariable b at line 3 not defined!\r\n"), std::string::npos);
  // The output ends with the lines before the stop, as vornc's file does.
  const std::string last_lines = "\tldx\t#01\r\n\tstx\ta\r\n";
  EXPECT_EQ(run.assembly.substr(run.assembly.size() - last_lines.size()), last_lines);
}

// A program of many lines: declarations, texts, conditions and labels, so that the line
// numbers, the label numbers, the names and the progress lines of two compiles would mix if
// they shared any of it; the last line stops on an undeclared name when stop is set.
std::string ManyLines(const std::string& prefix, int lines, bool stop) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::string n = std::to_string(i);
    text += "defint " + prefix + n + ";\r\n";
    text += "let " + prefix + n + "=" + prefix + n + "+0" + n + ";\r\n";
    text += "print \"" + prefix + " " + n + "\";\r\n";
    text += "if " + prefix + n + ".<.0" + n + " goto " + prefix + "l" + n + ";\r\n";
    text += prefix + "l" + n + ":\r\n";
  }
  if (stop) text += "print nothere;\r\n";
  return text;
}

TEST(SeamTest, CompilesInMemoryOnTwoThreadsAtOnceGiveTheirSequentialResults) {
  const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden";
  std::vector<std::string> sources = {ManyLines("a", 700, false), ManyLines("b", 500, true)};
  for (const std::string& name : testing_support::GoldenNames()) {
    sources.push_back(testing_support::ReadFile(golden / (name + ".bas")));
  }
  struct Result {
    MemoryRun run;
    std::vector<std::string> events;
  };
  // Odd compiles have a listener, so each thread's listener is heard on its own thread only.
  const auto compile = [&](std::size_t index, bool listened) {
    Result result;
    Recorder recorder;
    result.run = CompileText(sources[index], listened ? &recorder : nullptr);
    result.events = recorder.events;
    return result;
  };
  std::vector<Result> sequential;
  for (std::size_t i = 0; i < 2 * sources.size(); ++i)
    sequential.push_back(compile(i / 2, i % 2 == 1));
  // The two threads go through the compiles in opposite orders, several rounds each.
  constexpr int kRounds = 3;
  std::vector<Result> forward(kRounds * sequential.size());
  std::vector<Result> backward(forward.size());
  std::thread one([&] {
    for (std::size_t k = 0; k < forward.size(); ++k) {
      const std::size_t i = k % sequential.size();
      forward[k] = compile(i / 2, i % 2 == 1);
    }
  });
  std::thread other([&] {
    for (std::size_t k = 0; k < backward.size(); ++k) {
      const std::size_t i = sequential.size() - 1 - k % sequential.size();
      backward[k] = compile(i / 2, i % 2 == 1);
    }
  });
  one.join();
  other.join();
  for (std::size_t k = 0; k < forward.size(); ++k) {
    for (const auto& [result, i] :
         {std::pair{&forward[k], k % sequential.size()},
          std::pair{&backward[k], sequential.size() - 1 - k % sequential.size()}}) {
      const Result& expected = sequential[i];
      EXPECT_EQ(result->run.end.status, expected.run.end.status) << i;
      EXPECT_EQ(result->run.end.ended_early, expected.run.end.ended_early) << i;
      EXPECT_EQ(result->run.assembly, expected.run.assembly) << i;
      EXPECT_EQ(result->run.console, expected.run.console) << i;
      EXPECT_EQ(result->events, expected.events) << i;
    }
  }
  // The large programs did what they were written for: the second stops at its last line.
  EXPECT_EQ(sequential[0].run.end.status, 0);
  EXPECT_EQ(sequential[2].run.end.status, 1);
  EXPECT_NE(sequential[2].run.console.find("Variable nothere at line 2501 not defined!"),
            std::string::npos);
}

}  // namespace
