// Properties of every run over generated sources (seeded, so every run of the test sees the
// same inputs), the in-process harness against the real binary, and the fuzzer's seeds and
// regression inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "driver/compile_ahead.h"
#include "in_process.h"
#include "properties.h"
#include "source_maker.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using fuzz_sources::SourceMaker;

// How a run ended, or a failure when it ended in any other way.
testing::AssertionResult EndOf(int status, bool ended_early, properties::End& end) {
  if (status == 0 && !ended_early) {
    end = properties::End::kComplete;
  } else if (status == 1 && ended_early) {
    end = properties::End::kUndefinedStop;
  } else {
    return testing::AssertionFailure()
           << "exit status " << status << (ended_early ? " (ended early)" : "");
  }
  return testing::AssertionSuccess();
}

// Compiles source in process and checks every property of the run.
void ExpectPropertiesInProcess(const std::string& source) {
  const in_process::Run run = in_process::Compile(source);
  properties::End end{};
  ASSERT_TRUE(EndOf(run.status, run.ended_early, end));
  EXPECT_FALSE(run.descriptors_leaked);
  EXPECT_EQ(properties::CheckOutput(run.output, end, run.label_counter), "");
  EXPECT_EQ(properties::CheckConsole(run.console, end), "");
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes.substr(0, 200)) {
    if (c >= 32 && c < 127) {
      text += static_cast<char>(c);
    } else {
      static const char digits[] = "0123456789abcdef";
      text += "\\x";
      text += digits[c >> 4];
      text += digits[c & 15];
    }
  }
  return text;
}

TEST(PropertyTest, GeneratedSourcesInProcess) {
  SourceMaker maker(20260101);
  int complete = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string source = maker.Source();
    SCOPED_TRACE(Printable(source));
    ExpectPropertiesInProcess(source);
    if (HasFailure()) return;
    complete += in_process::Compile(source).status == 0;
  }
  // The generator is meant to reach both ends of a run; most runs should stop somewhere.
  EXPECT_GT(complete, 100);
  EXPECT_LT(complete, 2900);
}

// Nothing carries over from one in-process run to the next: a run repeated after another,
// stopped or complete, gives the same bytes.
TEST(PropertyTest, RunsInProcessDoNotInfluenceEachOther) {
  SourceMaker maker(7);
  const std::vector<std::string> sources = {
      "defint a;\r\nlet a=01;\r\nprint \"X\";\r\n" + std::string(300, 'y') + "\r\n",
      "let zz=01;\r\n",  // stops: the output stays open
      "defchar c;\r\nif c.<.01 goto l;\r\nvar\r\nloop:\r\n",
      maker.Source(),
      maker.Source(),
      maker.Source()};
  std::vector<in_process::Run> first;
  for (const std::string& source : sources) first.push_back(in_process::Compile(source));
  for (std::size_t i = sources.size(); i-- > 0;) {
    const in_process::Run again = in_process::Compile(sources[i]);
    EXPECT_EQ(again.status, first[i].status) << i;
    EXPECT_EQ(again.output, first[i].output) << i;
    EXPECT_EQ(again.console, first[i].console) << i;
    EXPECT_EQ(again.label_counter, first[i].label_counter) << i;
  }
}

// Where the reads of the source end changes nothing: a pipe that delivers the source a few
// bytes at a time gives the same bytes as a file read in whole blocks.
TEST(PropertyTest, SourceReadInPiecesGivesTheSameResult) {
  SourceMaker maker(314);
  std::vector<std::string> sources = {"end\r\nstop\r\n", "end\r\r\nstop\n\rend\x1a\r\nstop",
                                      std::string(600, 'x') + "\r\nvar\r\n"};
  for (int i = 0; i < 300; ++i) sources.push_back(maker.Source());
  for (const std::string& source : sources) {
    SCOPED_TRACE(Printable(source));
    const in_process::Run whole = in_process::Compile(source);
    const in_process::Run pieces = in_process::Compile(source, in_process::Feed::kPipeInPieces);
    EXPECT_EQ(pieces.status, whole.status);
    EXPECT_EQ(pieces.output, whole.output);
    EXPECT_EQ(pieces.console, whole.console);
    EXPECT_FALSE(pieces.descriptors_leaked);
    if (HasFailure()) return;
  }
}

// The harness changes nothing of what a run does: the real binary, on real files, gives
// output and console with every property, the same bytes, and the same status.
TEST(PropertyTest, InProcessRunsMatchTheBinary) {
  SourceMaker maker(99);
  for (int i = 0; i < 60; ++i) {
    const std::string source = maker.Source();
    SCOPED_TRACE(Printable(source));
    const in_process::Run run = in_process::Compile(source);
    const auto real = testing_support::CompileSource(source);
    properties::End end{};
    ASSERT_TRUE(EndOf(real.status, real.status != 0, end));
    EXPECT_EQ(properties::CheckOutput(real.output, end), "");
    EXPECT_EQ(properties::CheckConsole(real.console, end), "");
    EXPECT_EQ(real.status, run.status);
    EXPECT_EQ(real.output, run.output);
    EXPECT_EQ(real.console, run.console);
    if (HasFailure()) return;
  }
}

std::vector<fs::path> FilesIn(const std::string& folder);

// Makes the runs in its scope compile every source with threads ahead, in stretches of the
// given size, and the later runs as before.
class CompiledAhead {
 public:
  CompiledAhead(std::uint64_t stretch_size, std::uint64_t window, int threads)
      : saved_(vornc::AheadSettingsOfRuns()) {
    vornc::AheadSettings& settings = vornc::AheadSettingsOfRuns();
    settings.stretch_size = stretch_size;
    settings.window = window;
    settings.threads = threads;
    settings.least_file_size = 0;
  }
  CompiledAhead(const CompiledAhead&) = delete;
  CompiledAhead& operator=(const CompiledAhead&) = delete;
  ~CompiledAhead() { vornc::AheadSettingsOfRuns() = saved_; }

 private:
  vornc::AheadSettings saved_;
};

// Stretches that cut lines anywhere, inside CR LF pairs too; windows that know nothing of the
// lines before (every read behind a short first line is then a guess) or all of them; one
// thread or several.
struct AheadCase {
  std::uint64_t stretch_size;
  std::uint64_t window;
  int threads;
};
constexpr AheadCase kAheadCases[] = {
    {1, 0, 1},   {2, 3, 2},  {5, 0, 3},    {7, 2048, 2},
    {16, 12, 4}, {64, 0, 2}, {300, 64, 3}, {4096, 2048, 3},
};

// Compiles source as the line loop does and then compiled ahead in every way above: the status,
// the output, the console and the label count must be the same bytes.
void ExpectSameCompiledAhead(const std::string& source) {
  const in_process::Run alone = in_process::Compile(source);
  for (const AheadCase& ahead : kAheadCases) {
    SCOPED_TRACE(testing::Message() << "stretches of " << ahead.stretch_size << ", window "
                                    << ahead.window << ", " << ahead.threads << " threads");
    CompiledAhead in_stretches(ahead.stretch_size, ahead.window, ahead.threads);
    const in_process::Run run = in_process::Compile(source);
    EXPECT_EQ(run.status, alone.status);
    EXPECT_EQ(run.ended_early, alone.ended_early);
    EXPECT_EQ(run.output, alone.output);
    EXPECT_EQ(run.console, alone.console);
    EXPECT_EQ(run.label_counter, alone.label_counter);
    EXPECT_FALSE(run.descriptors_leaked);
    if (testing::Test::HasFailure()) return;
  }
}

// Well-formed statements over declared names, about size bytes: threads ahead take most of its
// stretches whole.
std::string WellFormedSource(std::uint64_t seed, std::size_t size) {
  std::mt19937_64 random(seed);
  const auto pick = [&](std::initializer_list<const char*> from) {
    return std::string(from.begin()[random() % from.size()]);
  };
  std::string source = "defint a;\r\ndefint b;\r\ndefint total;\r\ndefchar c;\r\n";
  while (source.size() < size) {
    const std::string name = pick({"a", "b", "total"});
    switch (random() % 8) {
      case 0:
        source += "let " + name + "=" + pick({"a", "b", "01"}) + pick({"+", "-"}) +
                  pick({"total", "02"}) + ";";
        break;
      case 1:
        source += "let.b c=" + pick({"c", "01"}) + ";";
        break;
      case 2:
        source += "print \"" + std::string(1 + random() % 30, 'x') + "\";";
        break;
      case 3:
        source += "print " + name + ";";
        break;
      case 4:
        source += "if " + name + "." + pick({"<", "=", ">=", "<>"}) + "." + pick({"a", "01"}) +
                  " " + pick({"goto", "gosub"}) + " loop;";
        break;
      case 5:
        source += "if.b c.>.01 goto loop;";
        break;
      case 6:
        source += pick({"loop:", "return;", "goto loop;", "end;"});
        break;
      default:
        source += "defint " + name + ";";
        break;
    }
    source += "\r\n";
  }
  return source;
}

// A large source compiled to a full device: the failed write is reported at the same line, with
// the same console and status, whether the source is compiled ahead or by the line loop alone.
TEST(PropertyTest, AFailedWriteEndsCompiledAheadWhereTheLineLoopEnds) {
  for (std::uint64_t seed : {1, 2}) {
    const std::string source = WellFormedSource(seed, 1024 * 1024);
    const in_process::Run alone =
        in_process::Compile(source, in_process::Feed::kMemoryFile, "/dev/full");
    ASSERT_EQ(alone.status, 101) << alone.console.substr(0, 300);
    for (const AheadCase& ahead : {AheadCase{32768, 2048, 3}, AheadCase{5000, 300, 2}}) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", stretches of " << ahead.stretch_size);
      CompiledAhead in_stretches(ahead.stretch_size, ahead.window, ahead.threads);
      const in_process::Run run =
          in_process::Compile(source, in_process::Feed::kMemoryFile, "/dev/full");
      EXPECT_EQ(run.status, alone.status);
      EXPECT_EQ(run.console, alone.console);
      EXPECT_FALSE(run.descriptors_leaked);
    }
  }
}

TEST(PropertyTest, CompiledAheadGivesTheSameResult) {
  SourceMaker maker(2718);
  std::vector<std::string> sources = {
      "",
      "end",
      "defint a;\r\nlet a=01;\r\n",
      // Characters left behind short lines, across stretches: the empty line's first word, the
      // name of a bare var, a stop character behind the line.
      "print xyz;\r\n\r\nvar\r\ndefint counter;\r\nvar\r\nlet a=b\r\n:\r\n" +
          std::string(200, 'x') + "\r\ngoto\r\nreturn\r\n",
      // Undefined variables at the start, in the middle and at the end.
      "let q=01;\r\n",
      "defint a;\r\nlet a=01;\r\nprint a;\r\nprint b;\r\nprint a;\r\n",
      "defchar c;\r\nprint.b c;\r\nlet.b c=d;",
      // Ctrl-Z and line ends of every kind.
      "end\r\r\nstop\n\rend\x1a\r\nstop",
      "print \"A\";\x1a",
      std::string(600, 'y') + "\r\nvar\r\n" + std::string(300, ' ') + "\rvar\n",
  };
  // Longer sources: several generated ones after one another.
  for (int i = 0; i < 120; ++i) {
    std::string source;
    for (int j = 0; j < 1 + i % 5; ++j) source += maker.Source();
    sources.push_back(source);
  }
  for (const fs::path& file : FilesIn("corpus")) sources.push_back(testing_support::ReadFile(file));
  for (const std::string& source : sources) {
    SCOPED_TRACE(Printable(source));
    ExpectSameCompiledAhead(source);
    if (HasFailure()) return;
  }
}

std::vector<fs::path> FilesIn(const std::string& folder) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(FUZZ_SOURCE_DIR) / folder;
  if (fs::exists(dir)) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md")
        files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every seed of the fuzzer and every input it once failed on, in process and through the
// binary.
TEST(PropertyTest, SeedsAndRegressions) {
  std::vector<fs::path> files = FilesIn("corpus");
  EXPECT_FALSE(files.empty());
  for (const fs::path& file : FilesIn("regressions")) files.push_back(file);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string source = testing_support::ReadFile(file);
    ExpectPropertiesInProcess(source);
    const auto real = testing_support::CompileSource(source);
    properties::End end{};
    ASSERT_TRUE(EndOf(real.status, real.status != 0, end));
    EXPECT_EQ(properties::CheckOutput(real.output, end), "");
    EXPECT_EQ(properties::CheckConsole(real.console, end), "");
  }
}

}  // namespace
