// The optimizer knows from vornc's lines that they assemble, without assembling them: it must
// vouch for no program the assembler refuses, and it must refuse exactly what the assembler
// refuses, with the assembler's message at its line.
#include "opt/assembles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "opt/optimizer.h"
#include "opt/program_maker.h"
#include "support/run_program.h"
#include "vornsim/basic_program.h"

namespace {

std::string Compiled(const std::vector<std::string>& program) {
  testing_support::TempDir dir;
  const std::string file = (dir.Path() / "prog.bas").string();
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : program) out << line << "\r\n";
  }
  std::string assembly;
  vornsim::BasicLines basic;
  EXPECT_EQ(vornsim::CompileBasicProgram(file, assembly, basic), 0);
  return assembly;
}

// What the assembler says of text, and what the optimizer makes of it, agree: the optimizer
// vouches only for what assembles, and refuses what does not with the assembler's first error.
// Returns whether the optimizer vouched for it.
bool ExpectSameVerdict(const std::string& text, vornopt::Level level) {
  const std::vector<std::string_view> input = mcasm::SplitLines(text);
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  const bool assembles = mcasm::Assemble(input, *image, error);
  std::vector<vornopt::Line> lines;
  vornopt::Refusal refusal;
  vornopt::Facts facts;
  // A line vornc does not write is said before the assembler is asked.
  const bool read = vornopt::ReadProgram(input, {}, lines, refusal);
  bool vouched = false;
  if (read && vornopt::GatherFacts(lines, facts, refusal)) {
    vouched = vornopt::SurelyAssembles(lines, facts);
    if (vouched) {
      EXPECT_TRUE(assembles) << "vouched for, but: " << error.message;
    }
  }
  vornopt::Optimized out;
  if (vornopt::Optimize(input, {}, level, out, refusal)) {
    EXPECT_TRUE(assembles) << "optimized, but: " << error.message;
  } else if (!assembles && read) {
    EXPECT_EQ(refusal.reason, "it does not assemble: " + error.message);
    EXPECT_EQ(refusal.input_line, error.line);
  } else {
    EXPECT_EQ(refusal.reason.find("does not assemble"), std::string::npos) << refusal.reason;
  }
  return vouched;
}

// vornc's output is vouched for: the optimizer asks the assembler about none of it.
TEST(Assembles, VouchesForVorncsOutput) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_TRUE(
        ExpectSameVerdict(Compiled(opt_testing::ProgramMaker(seed).Make()), vornopt::Level::kO2));
  }
  EXPECT_TRUE(ExpectSameVerdict(
      Compiled({"goto m;", "defchar c;", "m:", "let.b c=0255;", "print \"IT IS\";", "end"}),
      vornopt::Level::kO1));
}

// Lines in vornc's layout that the optimizer reads, most of which pass its facts, but which
// the assembler reads otherwise or refuses: none is vouched for, and the verdict is the
// assembler's.
TEST(Assembles, LeavesEveryDoubtToTheAssembler) {
  std::vector<std::string> program{"defint n;", "goto m;",     "defchar c;",  "m:",
                                   "loop:",     "let n=n+01;", "let.b c=07;", "print \"N IS\";"};
  for (int i = 0; i < 60; ++i) program.push_back("print n;");
  program.insert(program.end(), {"if n.<.03 goto loop;", "end"});
  const std::string plain = Compiled(program);
  struct Edit {
    const char* what;
    std::string line;  // a line of vornc's output, or "" for behind startup
    std::string replacement;
    std::string name = {};  // an operand renamed in every line, to renamed
    std::string renamed = {};
  };
  const Edit edits[] = {
      {"a byte literal beyond a byte", "\tldaa\t#07", "\tldaa\t#0300"},
      {"a byte literal from the location counter", "\tldaa\t#07", "\tldaa\t#0+*"},
      {"a branch beyond its reach", "\tjmp\tLloop", "\tbra\tLloop"},
      {"a name that is no label name", "n\tdw\t0", "1n\tdw\t0", "n", "1n"},
      {"a label named as a directive", "", "end "},
      {"a label named as an instruction", "Lm ", "nop ", "Lm", "nop"},
      {"a comment that moves the location counter", "", "* = $FFF0"},
      {"an apostrophe inside a text", "\tdb\t'N IS',0", "\tdb\t'N'S',0"},
      {"a text past $FFFF", "\tdb\t'N IS',0", "\tdb\t'" + std::string(65000, 'A') + "',0"},
      {"a service beyond a byte", "\tint\t$24", "\tint\t$124"},
      {"a word literal beyond a word", "\tldx\t#01", "\tldx\t#065536"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    std::string text = plain;
    const std::string line = (edit.line.empty() ? "startup" : edit.line) + "\r\n";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << plain;
    if (edit.line.empty()) {
      text.insert(at + line.size(), edit.replacement + "\r\n");
    } else {
      text.replace(at, line.size(), edit.replacement + "\r\n");
    }
    if (!edit.name.empty()) {
      const std::string use = "\t" + edit.name + "\r\n";
      for (std::size_t found = text.find(use); found != std::string::npos;
           found = text.find(use, found))
        text.replace(found, use.size(), "\t" + edit.renamed + "\r\n");
    }
    EXPECT_FALSE(ExpectSameVerdict(text, vornopt::Level::kO2));
  }
  EXPECT_TRUE(ExpectSameVerdict(plain, vornopt::Level::kO2));
}

// "* = VALUE" moves the assembler's location counter: it is no comment, and no line vornc
// writes, where "* 12: ..." (vorncheck --annotate) is one.
TEST(Assembles, ACommentThatMovesTheCounterIsNoComment) {
  const std::string plain = Compiled({"defint n;", "let n=01;", "end"});
  for (const char* line : {"* = $0100", "*=$0", "*\t=\t$FF00", "* 12: let n=01;", "*="}) {
    SCOPED_TRACE(line);
    std::string text = plain;
    const std::size_t at = text.find("\r\nstartup\r\n") + 11;  // behind line 3
    text.insert(at, std::string(line) + "\r\n");
    const std::vector<std::string_view> input = mcasm::SplitLines(text);
    std::vector<vornopt::Line> lines;
    vornopt::Refusal refusal;
    const bool comment = std::string_view(line).starts_with("* 1");
    EXPECT_EQ(vornopt::ReadProgram(input, {}, lines, refusal), comment) << refusal.reason;
    if (!comment) {
      EXPECT_EQ(refusal.input_line, 4);
      EXPECT_EQ(refusal.reason, "a line vornc does not write (hand-written assembly?)");
    }
    ExpectSameVerdict(text, vornopt::Level::kO2);
  }
}

// Lines of generated programs changed at random, one at a time, and the inputs the fuzzer
// started from: the verdicts agree on all of them.
TEST(Assembles, AgreesWithTheAssemblerOnChangedPrograms) {
  const std::vector<std::string> changes{"\tbra\tS1",      "\tldaa\t#0256",  "\tldaa\t#0255",
                                         "\tldx\t#070000", "\tjmp\tnowhere", "\tstx\t$FF",
                                         "\tldx\t$100",    "\tint\t$00",     "\tint\t#$23",
                                         "\trts\tx",       "\tbne",          "S1",
                                         "* = $0100",      "*=$0",           "\tdb\t'A',0",
                                         "\tdb\t''",       "\tdb\t'''',0",   "\tdw\t'A'",
                                         "\tdb\t01,02",    "\tend",          "if",
                                         "x\tdb\t0",       "\tldx\tx",       "\tcpx\t#0",
                                         "\tldaa\t$80,x"};
  std::mt19937 random(7);
  int vouched = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    const std::string plain = Compiled(opt_testing::ProgramMaker(seed).Make());
    const std::vector<std::string_view> lines = mcasm::SplitLines(plain);
    for (int round = 0; round < 40; ++round) {
      const std::size_t at = random() % lines.size();
      const std::string& change = changes[random() % changes.size()];
      std::string text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool insert = (round & 1) != 0;
        if (i == at) text += change + "\r\n";
        if (i != at || insert) text.append(lines[i]).append("\r\n");
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + ", line " + std::to_string(at + 1) + ": " +
                   change);
      vouched +=
          ExpectSameVerdict(text, (round & 2) != 0 ? vornopt::Level::kO2 : vornopt::Level::kO1) ? 1
                                                                                                : 0;
    }
  }
  EXPECT_GT(vouched, 0);
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(PROJECT_SOURCE_DIR) / "tests/fuzz/corpus-opt")) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string input = bytes.str();
    if (input.empty() || (input[0] & 1) == 0) continue;  // a seed of a generated program
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameVerdict(input.substr(1), vornopt::Level::kO2);
  }
}

}  // namespace
