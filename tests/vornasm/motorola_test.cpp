// Programs in the Motorola conventions (tests/vornasm/motorola): their Motorola export
// assembles to the same image, the listing shows nam's name and ttl's title, the table-driven
// one runs on the bare machine to its transcript,
// vornasm's warnings about a word in column 1 reach standard error with their lines, and
// include reads a file where it stands.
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

// The listing heads each file with the name that nam gives and the title that ttl gives.
TEST(VornasmMotorolaTest, TheListingShowsTheNameAndTitle) {
  TempDir dir;
  dir.Write("echo.asm", ReadFile(fs::path(MOTOROLA_PROGRAMS) / "echo.asm"));
  dir.Write("two.asm", LfLines({"\tTTL\t  TWO WORDS \t", " ORG $200", "\tNAM\tSECOND"}));
  dir.Write("plain.asm", LfLines({" ORG $300", " NOP"}));
  ASSERT_EQ(RunVornasm({"-l", "prog.lst", "echo.asm", "two.asm", "plain.asm"}, dir.Path()).status,
            0);
  std::string listing = ReadFile(dir.Path() / "prog.lst");
  EXPECT_TRUE(listing.starts_with("echo.asm  ECHO  A MONITOR THAT ECHOES WHAT IT RECEIVES\n\n"))
      << listing;
  EXPECT_NE(listing.find("\ntwo.asm  SECOND  TWO WORDS\n\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nplain.asm\n\n"), std::string::npos) << listing;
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
  EXPECT_EQ(
      run.err,
      "prog.asm:2: warning: \"inca\" in column 1 is read as a mnemonic; a label there needs a "
      "\":\"\n"
      "    inca ldaa #1\n"
      "prog.asm:3: warning: \"tab\" in column 1 is read as a label, since an operand uses it\n"
      "    tab\n");
  EXPECT_EQ(ReadFile(dir.Path() / "prog.bin"), std::string("\x4C\x20\xFE", 3));
}

// include "FILE" assembles the file where it stands, named from the folder of the file that
// includes it; the Motorola export writes its lines there too.
TEST(VornasmMotorolaTest, IncludeReadsAFileWhereItStands) {
  TempDir dir;
  fs::create_directory(dir.Path() / "lib");
  dir.Write("main.asm", LfLines({" INCLUDE \"lib/defs.asm\"", " ORG $200", " LDAA #VAL",
                                 " include lib/code.asm", " NOP"}));
  dir.Write("lib/defs.asm", LfLines({"VAL EQU 7"}));
  dir.Write("lib/code.asm", LfLines({"SUB RTS", " INCLUDE \"more.asm\"", " FCB 3"}));
  dir.Write("lib/more.asm", LfLines({"MORE FCB 1", " END", " FCB 2"}));
  ToolRun run = RunVornasm({"-o", "main.bin", "-m", "main.map", "main.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.Path() / "main.bin"), std::string("\x86\x07\x39\x01\x03\x01", 6));
  EXPECT_NE(ReadFile(dir.Path() / "main.map").find("MORE  $0203  data     lib/more.asm:1\n"),
            std::string::npos);
  ASSERT_EQ(RunVornasm({"--motorola", "-o", "again.asm", "main.asm"}, dir.Path()).status, 0);
  ASSERT_EQ(RunVornasm({"-o", "again.bin", "again.asm"}, dir.Path()).status, 0);
  EXPECT_EQ(ReadFile(dir.Path() / "again.bin"), ReadFile(dir.Path() / "main.bin"));

  // A file that cannot be read, and a file that includes itself: each error once.
  dir.Write("bad.asm", LfLines({" NOP", " INCLUDE \"none.asm\"", " INCLUDE \"bad.asm\""}));
  ToolRun bad = RunVornasm({"bad.asm"}, dir.Path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(
      bad.err,
      "bad.asm:2: error: cannot read the included file \"none.asm\"\n     INCLUDE \"none.asm\"\n"
      "bad.asm:3: error: include nests more than 16 deep\n     INCLUDE \"bad.asm\"\n");
}

// An error in the lines of a macro's use names them by the macro and the use, with the line
// as the use made it.
TEST(VornasmMotorolaTest, AnErrorInAMacrosLinesNamesTheUse) {
  TempDir dir;
  dir.Write("prog.asm", LfLines({"LOAD MACR", " LDAA #\\1", " ENDM", " LOAD 1", " LOAD 300"}));
  ToolRun run = RunVornasm({"prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "LOAD@prog.asm:5:1: error: the value 300 does not fit in a byte (-128 to 255)\n     "
            "LDAA #300\n");
}

}  // namespace
