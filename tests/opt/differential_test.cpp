// Whole programs, plain and optimised: generated ones by the thousand at both levels, and the
// examples and golden programs, print the same, end the same way, and fault at the same BASIC
// line with the same fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "differential.h"
#include "opt/passes.h"
#include "program_maker.h"
#include "support/run_program.h"

namespace {

using opt_testing::Observed;

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : lines) file << line << "\r\n";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void ExpectSame(const Observed& plain, const Observed& optimised, const std::string& program) {
  ASSERT_TRUE(plain.assembled) << plain.fault << "\n" << program;
  ASSERT_TRUE(optimised.assembled) << optimised.fault << "\n" << program;
  EXPECT_EQ(plain.output, optimised.output) << program;
  EXPECT_EQ(plain.ended, optimised.ended) << program;
  EXPECT_EQ(plain.fault, optimised.fault) << program;
  EXPECT_EQ(plain.fault_line, optimised.fault_line) << program;
}

TEST(Differential, GeneratedProgramsRunTheSameAtBothLevels) {
  testing_support::TempDir dir;
  const std::string file = (dir.Path() / "prog.bas").string();
  int faults = 0;
  int loops = 0;
  std::uint64_t plain_cycles = 0;
  std::uint64_t optimised_cycles = 0;
  for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
    const std::vector<std::string> lines = opt_testing::ProgramMaker(seed).Make();
    WriteLines(file, lines);
    for (vornopt::Level level : {vornopt::Level::kO1, vornopt::Level::kO2}) {
      Observed plain;
      Observed optimised;
      std::string refusal;
      ASSERT_TRUE(opt_testing::RunBoth(file, level, plain, optimised, refusal)) << refusal << "\n"
                                                                                << Joined(lines);
      ASSERT_FALSE(plain.step_limit) << Joined(lines);
      ExpectSame(plain, optimised, "seed " + std::to_string(seed) + ":\n" + Joined(lines));
      if (HasFailure()) return;
      faults += plain.ended ? 0 : 1;
      if (level == vornopt::Level::kO2) {
        plain_cycles += plain.cycles;
        optimised_cycles += optimised.cycles;
        EXPECT_LE(optimised.cycles, plain.cycles) << Joined(lines);
      }
    }
    for (const std::string& line : lines) loops += line.starts_with("if i.<.") ? 1 : 0;
  }
  // The programs reach what they are made for: faults, loops, and far fewer cycles.
  EXPECT_GT(faults, 20);
  EXPECT_GT(loops, 300);
  EXPECT_LT(optimised_cycles * 2, plain_cycles);
}

// More variables than the direct page holds: those that fit move, the others stay, and all of
// them keep their values apart.
TEST(Differential, VariablesBeyondTheDirectPageStayWhereTheyAre) {
  std::vector<std::string> lines;
  constexpr int kWords = 150;  // 300 bytes: the direct page has 252 for them
  for (int i = 0; i < kWords; ++i) lines.push_back("defint v" + std::to_string(i) + ";");
  lines.push_back("goto main;");
  lines.push_back("defchar last;");
  lines.push_back("main:");
  for (int i = 0; i < kWords; ++i)
    lines.push_back("let v" + std::to_string(i) + "=0" + std::to_string(i * 7 + 1) + ";");
  lines.push_back("let.b last=077;");
  for (int i = 1; i < kWords; ++i) {
    lines.push_back("let v0=v0+v" + std::to_string(i) + ";");
    if (i % 10 == 0) lines.push_back("print v" + std::to_string(i) + ";");
  }
  lines.push_back("print v0;");
  lines.push_back("print.b last;");
  lines.push_back("end");
  testing_support::TempDir dir;
  const std::string file = (dir.Path() / "prog.bas").string();
  WriteLines(file, lines);
  Observed plain;
  Observed optimised;
  std::string refusal;
  ASSERT_TRUE(opt_testing::RunBoth(file, vornopt::Level::kO2, plain, optimised, refusal))
      << refusal;
  ExpectSame(plain, optimised, Joined(lines));
  EXPECT_TRUE(plain.ended);
}

// A branch takes a jump's place only within its reach: a loop longer than 128 bytes keeps its
// jmp back, a short one does not.
TEST(Differential, BranchesReplaceJumpsOnlyWithinReach) {
  for (int prints : {3, 60}) {
    SCOPED_TRACE(prints);
    std::vector<std::string> lines{"defint n;", "loop:", "let n=n+01;"};
    for (int i = 0; i < prints; ++i) lines.push_back("print n;");
    lines.push_back("if n.<.03 goto loop;");
    lines.push_back("end");
    testing_support::TempDir dir;
    const std::string file = (dir.Path() / "prog.bas").string();
    WriteLines(file, lines);
    std::string assembly;
    vornsim::BasicLines basic;
    ASSERT_EQ(vornsim::CompileBasicProgram(file, assembly, basic), 0);
    vornopt::Optimized out;
    vornopt::Refusal refusal;
    ASSERT_TRUE(
        vornopt::Optimize(mcasm::SplitLines(assembly), {}, vornopt::Level::kO2, out, refusal));
    EXPECT_EQ(out.text.find("\tjmp\tLloop") != std::string::npos, prints == 60) << out.text;
    EXPECT_EQ(out.text.find("\tbmi\tLloop") != std::string::npos, prints == 3) << out.text;
    Observed plain;
    Observed optimised;
    ASSERT_TRUE(opt_testing::RunBoth(file, vornopt::Level::kO2, plain, optimised, refusal.reason));
    ExpectSame(plain, optimised, Joined(lines));
  }
}

// The examples and the golden programs: what the optimizer takes runs the same; the others
// run into their data, do not assemble or stop vornc, and are refused.
TEST(Differential, ExamplesAndGoldenProgramsRunTheSame) {
  int taken = 0;
  for (const char* name :
       {"examples/hello.bas", "examples/count.bas", "examples/arith.bas", "examples/compare.bas",
        "tests/golden/everything.bas", "tests/golden/leftovers.bas", "tests/golden/stops.bas"}) {
    SCOPED_TRACE(name);
    Observed plain;
    Observed optimised;
    std::string refusal;
    if (!opt_testing::RunBoth(std::string(PROJECT_SOURCE_DIR) + "/" + name, vornopt::Level::kO2,
                              plain, optimised, refusal)) {
      const bool expected = refusal.find("data") != std::string::npos ||
                            refusal.find("does not assemble") != std::string::npos ||
                            refusal == "vornc stops";
      EXPECT_TRUE(expected) << refusal;
      continue;
    }
    ++taken;
    ExpectSame(plain, optimised, name);
  }
  EXPECT_GE(taken, 4);
}

// The optimized program's lines as the passes hold them, read back from its text.
std::vector<vornopt::Line> LinesOf(const std::vector<std::string_view>& texts) {
  std::vector<vornopt::Line> lines;
  for (std::string_view text : texts) {
    vornopt::Line line;
    const std::size_t tab = text.find('\t');
    if (text.starts_with('*') || tab == std::string_view::npos) {
      line = vornopt::Label(text);  // a BASIC label's blank is no part of its name
      if (text.ends_with(' ')) line.label.pop_back();
      line.kind = text.starts_with('*') ? vornopt::LineKind::kComment : vornopt::LineKind::kLabel;
    } else {
      const std::size_t second = text.find('\t', tab + 1);
      line = vornopt::Code(text.substr(tab + 1, second - tab - 1), second == std::string_view::npos
                                                                       ? std::string_view{}
                                                                       : text.substr(second + 1));
      line.label = text.substr(0, tab);
      const std::string_view m = line.mnemonic;
      if (m == "db" || m == "dw") line.kind = vornopt::LineKind::kData;
      if (m == "equ") line.kind = vornopt::LineKind::kEquate;
      if (m == "org") line.kind = vornopt::LineKind::kOrigin;
      if (m == "end") line.kind = vornopt::LineKind::kEnd;
    }
    lines.push_back(line);
  }
  return lines;
}

// The branches are shortened from addresses told by the instruction sizes: on optimized
// programs (direct and extended operands, literals, moved variables, library calls) they are
// the assembler's own, line by line; a text among the code leaves the placing to the assembler.
TEST(Differential, LinesArePlacedWhereTheAssemblerPlacesThem) {
  testing_support::TempDir dir;
  const std::string file = (dir.Path() / "prog.bas").string();
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const std::vector<std::string> source = opt_testing::ProgramMaker(seed).Make();
    WriteLines(file, source);
    std::string assembly;
    vornsim::BasicLines basic;
    ASSERT_EQ(vornsim::CompileBasicProgram(file, assembly, basic), 0);
    const std::vector<std::string_view> plain = mcasm::SplitLines(assembly);
    vornopt::Optimized out;
    vornopt::Refusal refusal;
    ASSERT_TRUE(vornopt::Optimize(plain, {}, vornopt::Level::kO2, out, refusal)) << refusal.reason;
    const std::vector<std::string_view> texts = mcasm::SplitLines(out.text);
    const std::vector<vornopt::Line> lines = LinesOf(texts);
    std::vector<std::uint32_t> addresses;
    ASSERT_TRUE(vornopt::PlaceLines(lines, addresses)) << "seed " << seed << "\n" << out.text;
    auto image = std::make_unique<mcasm::Image>();
    mcasm::Assembly assembled;
    mcasm::AssemblyOptions options;
    options.keep_lines = true;
    ASSERT_TRUE(mcasm::Assemble({mcasm::SourceFile{"", texts}}, options, *image, assembled))
        << out.text;
    std::size_t last_code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      last_code = lines[i].kind == vornopt::LineKind::kCode ? i : last_code;
    for (std::size_t i = 0; i <= last_code; ++i) {
      ASSERT_EQ(addresses[i], assembled.lines[0][i].address)
          << "seed " << seed << ", line " << i + 1 << ": " << texts[i] << "\n"
          << out.text;
    }
  }
  // vornc's own output keeps its texts among the code.
  std::string assembly;
  vornsim::BasicLines basic;
  WriteLines(file, {"print \"A\";", "goto next;", "next:", "end"});
  ASSERT_EQ(vornsim::CompileBasicProgram(file, assembly, basic), 0);
  std::vector<vornopt::Line> lines;
  vornopt::Refusal refusal;
  ASSERT_TRUE(vornopt::ReadProgram(mcasm::SplitLines(assembly), {}, lines, refusal));
  std::vector<std::uint32_t> addresses;
  EXPECT_FALSE(vornopt::PlaceLines(lines, addresses)) << assembly;
}

// A line's label and operand keep their characters inside the line up to 22 and on the heap
// beyond: each way across that edge, copied, moved and set from a piece of themselves.
TEST(LineText, KeepsItsCharactersInsideAndOnTheHeap) {
  constexpr std::size_t kEdge = vornopt::Text::kInside;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, kEdge - 1, kEdge, kEdge + 1, kEdge + 2, std::size_t{200}}) {
    std::string chars;
    for (std::size_t i = 0; i < size; ++i) chars += static_cast<char>('a' + i % 26);
    SCOPED_TRACE(size);
    vornopt::Text text(chars);
    EXPECT_EQ(std::string_view(text), chars);
    EXPECT_EQ(text.size(), size);
    vornopt::Text copy = text;
    vornopt::Text moved = std::move(copy);
    EXPECT_EQ(moved, chars);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved text is empty
    moved = "x";
    EXPECT_EQ(moved, "x");
    moved = text;
    EXPECT_EQ(moved, text);
    if (size < 2) continue;
    text.pop_back();
    EXPECT_EQ(std::string_view(text), std::string_view(chars).substr(0, size - 1));
    text = std::string_view(text).substr(1);  // a piece of itself
    EXPECT_EQ(std::string_view(text), std::string_view(chars).substr(1, size - 2));
    vornopt::Text longer(chars + chars);
    longer = text;
    EXPECT_EQ(longer, text);
  }
}

}  // namespace
