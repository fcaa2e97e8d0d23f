// vornasm -l with --source: the listing shows each BASIC line in front of the assembly lines it
// wrote, for vornc's own output of that program only.
#include <gtest/gtest.h>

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
  const vornasm_testing::ToolRun run =
      vornasm_testing::RunVornasm({"-l", "prog.lst", "--source", "prog.bas", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string listing = testing_support::ReadFile(dir.Path() / "prog.lst");
  const std::string indent(31, ' ');
  EXPECT_NE(listing.find("012A" + std::string(24, ' ') + "3  startup\n" + indent + "* prog.bas:1: defint a;\n" +
                         "012A  20 02          4      4  \tbra\tS0\n"),
            std::string::npos)
      << listing;
  // A line that writes nothing is not shown; the next one is, in front of its load.
  EXPECT_EQ(listing.find("rem nothing"), std::string::npos);
  EXPECT_NE(listing.find(indent + "* prog.bas:3: let a=01;\n012E  CE 00 01"), std::string::npos) << listing;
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
  vornasm_testing::ToolRun run = vornasm_testing::RunVornasm({"-l", "prog.lst", "--source", "prog.bas", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vornasm: prog.asm is not vornc's output for prog.bas\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prog.lst"));
  run = vornasm_testing::RunVornasm({"--source", "prog.bas", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--source is for the listing: give -l FILE too"), std::string::npos) << run.err;
}

}  // namespace
