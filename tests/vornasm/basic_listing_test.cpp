// vornasm -l with --source: the listing shows each BASIC line in front of the assembly lines it
// wrote, for vornc's own output of that program only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_vornasm.h"
#include "support/run_program.h"

namespace {

TEST(VornasmBasicListing, EachBasicLineStandsInFrontOfItsAssemblyLines) {
  testing_support::TempDir dir;
  const std::string source = "defint a;\r\nrem nothing\r\nlet a=01;\r\nend\r\n";
  dir.Write("prog.bas", source);
  const testing_support::RunResult compiled = testing_support::CompileSource(source);
  ASSERT_EQ(compiled.status, 0);
  dir.Write("prog.asm", compiled.output);
  const vornasm_testing::ToolRun run = vornasm_testing::RunVornasm(
      {"-l", "prog.lst", "--source", "prog.bas", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string listing = testing_support::ReadFile(dir.Path() / "prog.lst");
  const std::string indent(31, ' ');
  EXPECT_NE(
      listing.find("012A" + std::string(24, ' ') + "3  startup\n" + indent +
                   "* prog.bas:1: defint a;\n" + "012A  20 02          4      4  \tbra\tS0\n"),
      std::string::npos)
      << listing;
  // A line that writes nothing is not shown; the next one is, in front of its load.
  EXPECT_EQ(listing.find("rem nothing"), std::string::npos);
  EXPECT_NE(listing.find(indent + "* prog.bas:3: let a=01;\n012E  CE 00 01"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find(indent + "* prog.bas:4: end\n"), std::string::npos) << listing;
  // The library block is no line's.
  EXPECT_LT(listing.find("* prog.bas:4: end"), listing.find("lib_sum"));
  EXPECT_EQ(listing.find("* prog.bas", listing.find("lib_sum")), std::string::npos);
}

TEST(VornasmBasicListing, AnAssemblyFileThatIsNotTheProgramsOutputIsRefused) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", "end\r\n");
  const testing_support::RunResult compiled = testing_support::CompileSource("stop\r\nend\r\n");
  dir.Write("prog.asm", compiled.output);
  vornasm_testing::ToolRun run = vornasm_testing::RunVornasm(
      {"-l", "prog.lst", "--source", "prog.bas", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vornasm: prog.asm is not vornc's output for prog.bas\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prog.lst"));
  run = vornasm_testing::RunVornasm({"--source", "prog.bas", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--source is for the listing: give -l FILE too"), std::string::npos)
      << run.err;
}

}  // namespace

namespace {

// vornasm PROGRAM.bas compiles it in memory and makes, in one step, what vornc and vornasm
// --source make in two: the same image, the same listing rows, the same map; --deps writes the
// outputs' make rule.
TEST(VornasmBasicListing, AProgramInBasicIsCompiledAndAssembledInOneStep) {
  testing_support::TempDir dir;
  const std::string source = "defint a;\r\nlet a=01;\r\nprint a;\r\nend\r\n";
  dir.Write("prog.bas", source);
  dir.Write("two.bas", source);
  const testing_support::RunResult compiled = testing_support::CompileSource(source);
  ASSERT_EQ(compiled.status, 0);
  dir.Write("prog.asm", compiled.output);
  const vornasm_testing::ToolRun two_steps =
      vornasm_testing::RunVornasm({"-f", "srec", "-o", "asm.s19", "-l", "asm.lst", "-m", "asm.map",
                                   "--source", "prog.bas", "prog.asm"},
                                  dir.Path());
  ASSERT_EQ(two_steps.status, 0) << two_steps.err;
  const vornasm_testing::ToolRun one_step = vornasm_testing::RunVornasm(
      {"-f", "srec", "-l", "prog.lst", "-m", "prog.map", "--deps", "prog.bas"}, dir.Path());
  ASSERT_EQ(one_step.status, 0) << one_step.err;
  using testing_support::ReadFile;
  EXPECT_EQ(ReadFile(dir.Path() / "prog.s19"), ReadFile(dir.Path() / "asm.s19"));
  // The listings and the maps differ only in the file's name.
  const auto renamed = [](std::string text) {
    for (std::size_t at = 0; (at = text.find("prog.asm", at)) != std::string::npos;)
      text.replace(at, 8, "prog.bas (compiled)");
    return text;
  };
  EXPECT_EQ(ReadFile(dir.Path() / "prog.lst"), renamed(ReadFile(dir.Path() / "asm.lst")));
  EXPECT_EQ(ReadFile(dir.Path() / "prog.map"), renamed(ReadFile(dir.Path() / "asm.map")));
  EXPECT_EQ(ReadFile(dir.Path() / "prog.d"), "prog.s19 prog.lst prog.map: prog.bas\n");

  // A program vornc stops on, a second .bas, and --source with a .bas are refused.
  dir.Write("stops.bas", "let b=01;\r\nend\r\n");
  const vornasm_testing::ToolRun stops = vornasm_testing::RunVornasm({"stops.bas"}, dir.Path());
  EXPECT_EQ(stops.status, 1);
  EXPECT_EQ(stops.err,
            "vornasm: vornc stops at line 1 of stops.bas for an undefined variable, so it writes "
            "no complete "
            "assembly file\n");
  EXPECT_EQ(vornasm_testing::RunVornasm({"prog.bas", "two.bas"}, dir.Path()).status, 2);
  EXPECT_EQ(
      vornasm_testing::RunVornasm({"-l", "x.lst", "--source", "prog.bas", "two.bas"}, dir.Path())
          .status,
      2);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "stops.s19"));
}

// Names as make reads them: a blank and a # escaped, a $ doubled; --deps=FILE names the file.
TEST(VornasmBasicListing, TheDependencyLineEscapesWhatMakeWouldSplit) {
  testing_support::TempDir dir;
  dir.Write("my prog.asm", "\tnop\n\tend\n");
  const vornasm_testing::ToolRun run =
      vornasm_testing::RunVornasm({"-o", "a$#.s19", "--deps=deps.mk", "my prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "deps.mk"), "a$$\\#.s19: my\\ prog.asm\n");
  // Standard output is no file to name: --deps wants a file of its own then, and a target.
  EXPECT_EQ(vornasm_testing::RunVornasm(
                {"-f", "srec", "-o", "-", "-l", "x.lst", "--deps", "my prog.asm"}, dir.Path())
                .status,
            2);
  EXPECT_EQ(
      vornasm_testing::RunVornasm({"--crasm", "--deps=x.d", "my prog.asm"}, dir.Path()).status, 2);
}

}  // namespace
