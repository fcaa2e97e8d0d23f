// Programs in the Motorola conventions (tests/vornasm/motorola): their Motorola export
// assembles to the same image, the table-driven one runs on the bare machine to its transcript,
// and vornasm's warnings about a word in column 1 reach standard error with their lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_vornasm.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using vornasm_testing::LfLines;
using vornasm_testing::RunTool;
using vornasm_testing::RunVornasm;
using vornasm_testing::ToolRun;

constexpr const char* kPrograms[] = {"echo.asm", "guess.asm", "table.asm"};

TEST(VornasmMotorolaTest, TheMotorolaExportOfEachProgramAssemblesToTheSameImage) {
  for (const char* name : kPrograms) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write("prog.asm", ReadFile(fs::path(MOTOROLA_PROGRAMS) / name));
    ToolRun assembled = RunVornasm({"prog.asm"}, dir.Path());
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(assembled.err, "") << "no warning in these programs";
    ASSERT_EQ(RunVornasm({"--motorola", "-o", "again.asm", "prog.asm"}, dir.Path()).status, 0);
    ToolRun again = RunVornasm({"-o", "again.s19", "again.asm"}, dir.Path());
    ASSERT_EQ(again.status, 0) << again.err;
    // The same records but the header's module name.
    std::string first = ReadFile(dir.Path() / "prog.s19");
    std::string second = ReadFile(dir.Path() / "again.s19");
    EXPECT_EQ(first.substr(first.find('\n')), second.substr(second.find('\n')));
  }
}

TEST(VornasmMotorolaTest, TheTableDrivenProgramRunsToItsTranscript) {
  TempDir dir;
  dir.Write("table.asm", ReadFile(fs::path(MOTOROLA_PROGRAMS) / "table.asm"));
  ASSERT_EQ(RunVornasm({"table.asm"}, dir.Path()).status, 0);
  ToolRun run = RunTool(VORNSIM_PATH, {"--machine", "acia", "table.s19"}, dir.Path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "HELLO\r\n1A\r\n?\r\nBYE\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST(VornasmMotorolaTest, AWordInColumnOneIsWarnedAboutWithItsLine) {
  TempDir dir;
  dir.Write("prog.asm", LfLines({"\tORG\t$0200", "inca ldaa #1", "tab", "\tbra\ttab"}));
  ToolRun run = RunVornasm({"-o", "prog.bin", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "prog.asm:2: warning: \"inca\" in column 1 is read as a mnemonic; a label there needs a \":\"\n"
            "    inca ldaa #1\n"
            "prog.asm:3: warning: \"tab\" in column 1 is read as a label, since an operand uses it\n"
            "    tab\n");
  EXPECT_EQ(ReadFile(dir.Path() / "prog.bin"), std::string("\x4C\x20\xFE", 3));
}

}  // namespace
