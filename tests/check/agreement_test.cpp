// vorncheck agrees with vornc on generated sources (the property tests' generator and the
// fuzzer's seeds): it reports an undefined variable exactly where vornc stops, first, and its
// annotated output is vornc's output byte for byte once the comments are taken out, which
// vornasm's assembler turns into the same bytes as vornc's output.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agreement.h"
#include "check/checker.h"
#include "check/line_facts.h"
#include "check/vorncheck.h"
#include "codegen/catalogue.h"
#include "common/compile_listener.h"
#include "driver/end_in_process.h"
#include "driver/run.h"
#include "in_process.h"
#include "scanner/scanner.h"
#include "source_maker.h"
#include "support/run_program.h"
#include "variables/variable_table.h"

namespace {

namespace fs = std::filesystem;

// Reads the line in vornc's line buffer again, with the dispatcher's scan and vornc's own read
// step of its statement, and takes its facts: the reading the compile kept is held to this.
void ReadLineFacts(vorncheck::LineFacts& facts) {
  vornc::LineReading reading;
  vornc::ScanWord(1, ' ');
  reading.first_word = vornc::Token;
  reading.entry = vornc::kStatementsByWord.Find(vornc::KeyOf(vornc::Token));
  reading.entry->read(reading.parts);
  reading.rest = vornc::Cursor;
  vorncheck::TakeLineFacts(facts, reading);
}

// Whether vornasm's assembler gives the same bytes for both texts, or refuses both.
testing::AssertionResult AssembleTheSame(const std::string& plain, const std::string& annotated,
                                         int& assembled) {
  bool ok = false;
  const std::string problem = agreement::AssembleTheSame(plain, annotated, ok);
  if (!problem.empty()) return testing::AssertionFailure() << problem;
  assembled += ok ? 1 : 0;
  return testing::AssertionSuccess();
}

std::vector<std::string> Sources() {
  std::vector<std::string> sources;
  fuzz_sources::SourceMaker maker(424242);
  for (int i = 0; i < 1500; ++i) sources.push_back(maker.Source());
  const fs::path corpus = fs::path(FUZZ_SOURCE_DIR) / "corpus";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) sources.push_back(testing_support::ReadFile(file));
  return sources;
}

TEST(CheckAgreesWithVornc, UndefinedVariableFirstWhereVorncStopsAndTheSameOutput) {
  testing_support::TempDir dir;
  const fs::path before = fs::current_path();
  int stopped = 0;
  int complete = 0;
  int assembled = 0;
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(testing::PrintToString(source.substr(0, 300)));
    const in_process::Run vornc = in_process::Compile(source);
    const std::int64_t stop = agreement::StopLine(vornc);
    ASSERT_GE(stop, 0) << vornc.console;

    dir.Write("prog.bas", source);
    fs::current_path(dir.Path());
    fs::remove("prog.asm");
    std::string out;
    std::string err;
    const int status = vorncheck::RunVorncheck(
        {"--format=json", "-q", "--annotate", "prog.asm", "prog.bas"}, out, err);
    const std::string annotated = testing_support::ReadFile("prog.asm");
    const bool written = fs::exists("prog.asm");
    fs::current_path(before);

    // The first undefined-variable finding is at vornc's stop, and none comes before it.
    const std::size_t first = out.find("\"name\":\"undefined\"");
    if (stop == 0) {
      EXPECT_EQ(first, std::string::npos) << out;
      EXPECT_TRUE(written) << err;
      EXPECT_TRUE(agreement::IsOutputWithComments(annotated, vornc.output)) << annotated;
      // The comments change nothing for the assembler: the same bytes, or the same refusal.
      EXPECT_TRUE(AssembleTheSame(vornc.output, annotated, assembled));
      ++complete;
    } else {
      ASSERT_NE(first, std::string::npos) << out;
      const std::size_t object = out.rfind("{\"file\"", first);
      const std::string line = out.substr(out.find("\"line\":", object) + 7);
      EXPECT_EQ(std::stoll(line), stop) << out;
      EXPECT_NE(out.find("vornc stops at this line"), std::string::npos);
      EXPECT_EQ(status, vorncheck::kErrors);
      EXPECT_FALSE(written) << "an annotated file of a program vornc stops on";
      ++stopped;
    }
    if (HasFailure()) return;
  }
  // The generator reaches both ends of a run.
  EXPECT_GT(stopped, 100);
  EXPECT_GT(complete, 100);
  EXPECT_GT(assembled, 20) << "too few of the programs assemble to compare their bytes";
}

// Hears a compile line by line and holds vorncheck's reading of each line to what the compiler
// did with it: the facts taken from the compile's own reading are those of reading the line
// again, piece for piece; the names the compiler looked up and did not find are exactly the
// undeclared ones among the checker's look-ups, in order and at the same columns; a line the
// checker takes for none writes nothing, a label line writes as much as its label line, a
// statement writes something.
class LineAgreement final : public vornc::CompileListener {
 public:
  int lines = 0;
  int lookups = 0;
  std::vector<std::string> problems;

  void LineBegins(std::int64_t number, std::uint64_t output_offset) override {
    line_ = number;
    begin_ = output_offset;
    not_found_.clear();
  }
  void LineEnds(std::uint64_t output_offset) override {
    ++lines;
    vorncheck::LineFacts facts;
    ReadLineFacts(facts);
    if (reading == nullptr) {
      problems.push_back("line " + std::to_string(line_) + ": the compile kept no reading");
    } else {
      vorncheck::LineFacts kept;
      vorncheck::TakeLineFacts(kept, *reading);
      if (Differs(kept, facts))
        problems.push_back("line " + std::to_string(line_) + ": the kept reading differs");
    }
    std::vector<std::string> expected;
    for (int i = 0; i < facts.lookup_count; ++i) {
      const vorncheck::Piece& name = facts.lookups[static_cast<std::size_t>(i)];
      ++lookups;
      if (!vornc::IsDeclared(name.text)) expected.push_back(Shown(name.text, name.column));
    }
    const std::string place = "line " + std::to_string(line_) + ": ";
    if (expected != not_found_) problems.push_back(place + "the look-ups differ");
    const std::uint64_t written = output_offset - begin_;
    switch (facts.statement) {
      case vorncheck::Statement::kNone:
        if (written != 0) problems.push_back(place + "a line passed over wrote lines");
        break;
      case vorncheck::Statement::kLabel:
        // "L", the label, a blank, CR LF.
        if (written != facts.label.text.size() + 4)
          problems.push_back(place + "not its label line");
        break;
      default:
        if (written == 0) problems.push_back(place + "a statement wrote nothing");
        break;
    }
  }
  void LinesEnd(std::uint64_t) override {}
  bool NameNotFound(vornc::LinePiece name) override {
    not_found_.push_back(Shown(name, vornc::PiecePosition(name)));
    return true;
  }

 private:
  // The same piece: the same characters of the line buffer, at the same column.
  static bool Same(const vorncheck::Piece& a, const vorncheck::Piece& b) {
    if (a.present != b.present) return false;
    return !a.present || (a.text.data() == b.text.data() && a.text.size() == b.text.size() &&
                          a.column == b.column);
  }
  // Whether the facts taken from the compile's reading differ from those of reading the line
  // again, in anything a check looks at.
  static bool Differs(const vorncheck::LineFacts& a, const vorncheck::LineFacts& b) {
    if (a.statement != b.statement || a.length != b.length || a.rest != b.rest ||
        a.jumps != b.jumps || a.lookup_count != b.lookup_count ||
        a.operator_char != b.operator_char || a.operator_column != b.operator_column ||
        a.behind_count != b.behind_count) {
      return true;
    }
    for (const auto piece : {&vorncheck::LineFacts::first_word, &vorncheck::LineFacts::name,
                             &vorncheck::LineFacts::label, &vorncheck::LineFacts::text,
                             &vorncheck::LineFacts::literal, &vorncheck::LineFacts::first_literal,
                             &vorncheck::LineFacts::left, &vorncheck::LineFacts::relation,
                             &vorncheck::LineFacts::right, &vorncheck::LineFacts::jump_word}) {
      if (!Same(a.*piece, b.*piece)) return true;
    }
    for (int i = 0; i < a.lookup_count; ++i) {
      if (!Same(a.lookups[static_cast<std::size_t>(i)], b.lookups[static_cast<std::size_t>(i)]))
        return true;
    }
    for (int i = 0; i < a.behind_count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (a.behind[at].column != b.behind[at].column || a.behind[at].c != b.behind[at].c)
        return true;
    }
    return false;
  }
  static std::string Shown(std::string_view name, int column) {
    return std::string(name) + "@" + std::to_string(column);
  }

  std::int64_t line_ = 0;
  std::uint64_t begin_ = 0;
  std::vector<std::string> not_found_;
};

// Compiles source from a file in memory for listener, writing its lines or not; the compile
// must end as a whole one does.
void CompileHeard(const std::string& source, vornc::CompileListener& listener,
                  bool without_lines = false) {
  const int fd = ::memfd_create("heard", MFD_CLOEXEC);
  ASSERT_EQ(::write(fd, source.data(), source.size()), static_cast<ssize_t>(source.size()));
  ::lseek(fd, 0, SEEK_SET);
  vornc::MemoryCompile compile;
  compile.source_fd = fd;
  compile.source_name = "prog.bas";
  compile.listener = &listener;
  compile.without_lines = without_lines;
  const vornc::InProcessEnd end =
      vornc::RunInProcess([&] { return vornc::CompileInMemory(compile); });
  ::close(fd);
  EXPECT_EQ(end.status, 0);
}

TEST(CheckAgreesWithVornc, EveryLineOfTheCorpusReadsAsTheCompilerTakesIt) {
  int lines = 0;
  int lookups = 0;
  for (const std::string& source : Sources()) {
    LineAgreement agreement;
    CompileHeard(source, agreement);
    EXPECT_EQ(agreement.problems, std::vector<std::string>{})
        << testing::PrintToString(source.substr(0, 300));
    lines += agreement.lines;
    lookups += agreement.lookups;
    if (HasFailure()) return;
  }
  EXPECT_GT(lines, 10000);
  EXPECT_GT(lookups, 1500);
}

// What a listener hears of each line: the names not found with their columns, whether the line
// wrote, and the variables declared when it ends.
class HeardLines final : public vornc::CompileListener {
 public:
  std::vector<std::string> lines;

  void LineBegins(std::int64_t number, std::uint64_t output_offset) override {
    heard_ = std::to_string(number) + ":";
    begin_ = output_offset;
  }
  void LineEnds(std::uint64_t output_offset) override {
    heard_ += output_offset != begin_ ? " wrote" : " silent";
    heard_ += " declared " + std::to_string(vornc::VariableTable().size());
    lines.push_back(heard_);
  }
  void LinesEnd(std::uint64_t) override {}
  bool NameNotFound(vornc::LinePiece name) override {
    heard_ += " " + std::string(name) + "@" + std::to_string(vornc::PiecePosition(name));
    return true;
  }

 private:
  std::string heard_;
  std::uint64_t begin_ = 0;
};

std::vector<std::string> HearCompile(const std::string& source, bool without_lines) {
  HeardLines heard;
  CompileHeard(source, heard, without_lines);
  return heard.lines;
}

// vorncheck's compile writes no lines unless it annotates: it must hear every line as the
// compile that writes them, and find the same.
TEST(CheckAgreesWithVornc, ACompileWithoutLinesHearsAndFindsWhatTheCompileDoes) {
  testing_support::TempDir dir;
  const fs::path before = fs::current_path();
  int sources = 0;
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(testing::PrintToString(source.substr(0, 300)));
    EXPECT_EQ(HearCompile(source, true), HearCompile(source, false));
    dir.Write("prog.bas", source);
    fs::current_path(dir.Path());
    std::string plain;
    std::string annotating;
    std::string err;
    const int plain_status = vorncheck::RunVorncheck({"--format=json", "prog.bas"}, plain, err);
    const int annotating_status = vorncheck::RunVorncheck(
        {"--format=json", "--annotate", "prog.asm", "prog.bas"}, annotating, err);
    fs::current_path(before);
    EXPECT_EQ(plain, annotating);
    EXPECT_EQ(plain_status, annotating_status);
    ++sources;
    if (HasFailure()) return;
  }
  EXPECT_GT(sources, 1500);
}

}  // namespace
