// Whole runs of vornasm: the image formats byte for byte, the start address, the listing and
// the symbol map, the exports, errors as the user sees them, what is left on disk after a
// failure, several files in one image, and the command line with its exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_vornasm.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using vornasm_testing::LfLines;
using vornasm_testing::RunVornasm;
using vornasm_testing::ToolRun;

// ldaa #$41, swi at $1000, started at $1000; the records' checksums worked by hand.
const std::string kSmall = vornasm_testing::SmallProgram();

// A program, the options, the file vornasm writes and the bytes it must hold.
struct ImageCase {
  // Shown by SCOPED_TRACE when a case fails, so it should tell the cases apart.
  const char* what;
  std::string program;
  std::vector<std::string> options;
  // Relative to the case's temporary folder. With no -o in the options, vornasm names it after the
  // source: prog.asm gives prog.s19.
  std::string output;
  // Blanks may split long hex for reading. They are stripped before the comparison, so an image
  // that holds the byte $20 cannot be checked through this table. Bytes that contain a zero need
  // the std::string constructor with a length, or the literal would end there.
  std::string bytes;
};

// S-record checksums are the ones' complement of the low byte of the sum of count, address and
// data: $06+$10+$00+$86+$41+$3F = $11C, so $E3. Intel HEX takes the two's complement:
// $03+$10+$00+$00+$86+$41+$3F = $119, so $E7. In the S0 record, count 7 is two address bytes, the
// four letters of "prog" and the checksum. The last case has no org and so starts at $0100. Other
// tests use entry 0 as the plain S-record image of kSmall, so it must stay first.
const ImageCase kImageCases[] = {
    {"S-records: S0 with the module name, S1, S5 count, S9 start",
     kSmall,
     {},
     "prog.s19",
     "S00700007072 6F6740\nS106100086413FE3\nS5030001FB\nS9031000EC\n"},
    {"Intel HEX: data and end-of-file with the start address",
     kSmall,
     {"-o", "prog.hex"},
     "prog.hex",
     ":0310000086413FE7\n:00100001EF\n"},
    {"-f chooses the format whatever the name",
     kSmall,
     {"-f", "ihex", "-o", "out.s19"},
     "out.s19",
     ":0310000086413FE7\n:00100001EF\n"},
    {"--record-bytes cuts the records",
     kSmall,
     {"--record-bytes", "2"},
     "prog.s19",
     "S00700007072 6F6740\nS1051000864123\nS10410023FAA\nS5030002FA\nS9031000EC\n"},
    {"binary: lowest to highest, gaps $FF",
     LfLines({"\torg\t$10", "\tfcb\t1", "\torg\t$13", "\tfcb\t2", "\tend"}),
     {"-o", "prog.bin"},
     "prog.bin",
     std::string("\x01\xFF\xFF\x02", 4)},
    {"--fill",
     LfLines({"\torg\t$10", "\tfcb\t1", "\trmb\t2", "\tfcb\t2", "\tend"}),
     {"-o", "prog.bin", "--fill", "0"},
     "prog.bin",
     std::string("\x01\x00\x00\x02", 4)},
    {"the start: --start when end names none",
     LfLines({"\torg\t$2000", "\tnop", "\tend"}),
     {"--start", "$2001"},
     "prog.s19",
     "S00700007072 6F6740\nS104200001DA\nS5030001FB\nS9032001DB\n"},
    {"the start: the first byte assembled",
     LfLines({"\tnop", "\tend"}),
     {},
     "prog.s19",
     "S00700007072 6F6740\nS104010001F9\nS5030001FB\nS9030100FB\n"},
};

// Takes its argument by value, so the shared table entry stays as written.
std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// A new folder for each case keeps the output of one from passing for that of another. The checks
// are EXPECT, not ASSERT, so a failing case does not hide the ones after it.
TEST(VornasmCommandTest, WritesEachFormatByteForByte) {
  for (const ImageCase& c : kImageCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("prog.asm", c.program);
    std::vector<std::string> args = c.options;
    args.emplace_back("prog.asm");
    ToolRun run = RunVornasm(args, dir.Path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // The expected bytes are compared with the whole file, so extra or missing records fail too.
    EXPECT_EQ(ReadFile(dir.Path() / c.output), WithoutBlanks(c.bytes));
  }
}

// A module name longer than an S0 record holds is cut to its first 252 bytes; the count byte
// wrapped before, and no reader took the header.
TEST(VornasmCommandTest, ALongModuleNameIsCutToWhatTheHeaderHolds) {
  TempDir dir;
  // One byte more than fits: the count byte can be at most 255, and the address and checksum take
  // three of those. The name still stays within the 255 bytes that common file systems allow.
  const std::string name(253, 'm');
  dir.Write(name, kSmall);
  // The source has no extension here, so the output is named outright. The header's text comes
  // from the source's name, not from prog.s19.
  ToolRun run = RunVornasm({"-o", "prog.s19", name}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Two hex digits for each 'm', which is $6D.
  std::string hex;
  for (int i = 0; i < 252; ++i) hex += "6D";
  // Count $FF (252 bytes, the address and the checksum); 255 + 252 * $6D = $6C4B, so $B4.
  EXPECT_EQ(ReadFile(dir.Path() / "prog.s19").substr(0, 8 + 504 + 3), "S0FF0000" + hex + "B4\n");
}

// Both files are compared whole, so column widths count. The listing shows four object bytes to a
// line: the five bytes of msg run over to a second line at $020A that has no source text. An equ
// shows its value with "=" in place of bytes, and only instructions have a cycle count. The map
// gives the symbols twice, by name and by address, which puts out ($0080) third in one and first
// in the other.
TEST(VornasmCommandTest, ListingAndSymbolMap) {
  TempDir dir;
  dir.Write("prog.asm",
            LfLines({"* a small program", "out\tequ\t$80", "\torg\t$0200", "start\tldaa\t#'A'",
                     "\tstaa\tout", "lib_put\tjsr\t,x", "msg\tfcb\t1,2,3,4,5", "\tend\tstart"}));
  ToolRun run = RunVornasm({"-l", "prog.lst", "-m", "prog.map", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.Path() / "prog.lst"),
            "prog.asm\n"
            "\n"
            "ADDR  BYTES          CYC   LINE  SOURCE\n"
            "                            1  * a small program\n"
            "0080 =                      2  out\tequ\t$80\n"
            "0200                        3  \torg\t$0200\n"
            "0200  86 41          2      4  start\tldaa\t#'A'\n"
            "0202  97 80          4      5  \tstaa\tout\n"
            "0204  AD 00          8      6  lib_put\tjsr\t,x\n"
            "0206  01 02 03 04           7  msg\tfcb\t1,2,3,4,5\n"
            "020A  05\n"
            "0200                        8  \tend\tstart\n"
            "\n"
            "Symbols: 4\n"
            "\n"
            "lib_put  $0204  library  prog.asm:6\n"
            "msg      $0206  data     prog.asm:7\n"
            "out      $0080  equ      prog.asm:2\n"
            "start    $0200  code     prog.asm:4\n");
  EXPECT_EQ(ReadFile(dir.Path() / "prog.map"),
            "By name\n"
            "\n"
            "lib_put  $0204  library  prog.asm:6\n"
            "msg      $0206  data     prog.asm:7\n"
            "out      $0080  equ      prog.asm:2\n"
            "start    $0200  code     prog.asm:4\n"
            "\n"
            "By address\n"
            "\n"
            "$0080  out      equ      prog.asm:2\n"
            "$0200  start    code     prog.asm:4\n"
            "$0204  lib_put  library  prog.asm:6\n"
            "$0206  msg      data     prog.asm:7\n");
}

// -D NAME=VALUE defines a name as if by equ before the sources: for conditional assembly, in
// the map, in the exports, and as an error when the program defines it again.
TEST(VornasmCommandTest, DefinesNamesOnTheCommandLine) {
  // The program has two possible images: $86 and SIZE when DEBUG is not zero, or the single nop
  // $01 when it is.
  TempDir dir;
  dir.Write("prog.asm", LfLines({" IFNE DEBUG", " LDAA #SIZE", " ELSE", " NOP", " ENDIF"}));
  // Covers both spellings, "-D NAME" and "-DNAME=VALUE". DEBUG has no value here, yet IFNE must
  // take it as not zero, which gives ldaa #$20.
  ASSERT_EQ(
      RunVornasm({"-D", "DEBUG", "-DSIZE=$20", "-m", "prog.map", "-o", "prog.bin", "prog.asm"},
                 dir.Path())
          .status,
      0);
  EXPECT_EQ(ReadFile(dir.Path() / "prog.bin"), "\x86\x20");
  // A name from the command line has no file and line, so the map gives -D as its place.
  EXPECT_NE(ReadFile(dir.Path() / "prog.map").find("SIZE   $0020  equ      -D\n"),
            std::string::npos);
  // DEBUG is defined but zero, so IFNE fails and the ELSE branch gives nop. This also covers the
  // long spelling with two equals signs, where the name ends at the second one.
  ASSERT_EQ(
      RunVornasm({"--define=DEBUG=0", "-D", "SIZE=1", "-o", "prog.bin", "prog.asm"}, dir.Path())
          .status,
      0);
  EXPECT_EQ(ReadFile(dir.Path() / "prog.bin"), "\x01");
  // The export has to stand by itself: it is assembled below without any -D, and still must give
  // ldaa #7.
  ASSERT_EQ(RunVornasm({"--motorola", "-D", "DEBUG", "-D", "SIZE=7", "-o", "again.asm", "prog.asm"},
                       dir.Path())
                .status,
            0);
  ASSERT_EQ(RunVornasm({"-o", "again.bin", "again.asm"}, dir.Path()).status, 0);
  EXPECT_EQ(ReadFile(dir.Path() / "again.bin"), "\x86\x07");

  // The error is placed at the equ in the source, while the first definition is described as the
  // command line.
  dir.Write("twice.asm", LfLines({"SIZE EQU 1"}));
  ToolRun twice = RunVornasm({"-D", "SIZE=2", "twice.asm"}, dir.Path());
  EXPECT_EQ(twice.err,
            "twice.asm:1: error: the label \"SIZE\" is defined twice (first on the command line)\n "
            "   SIZE EQU 1\n");
  EXPECT_EQ(twice.status, 1);
  // A name that starts with a digit, a value that is no number, and a value one above $FFFF. These
  // are usage errors with status 2, unlike the double definition above, which is an error in the
  // program and gives 1.
  for (const char* bad : {"-D1x=2", "-DX=zz", "-DX=$10000"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunVornasm({bad, "prog.asm"}, dir.Path()).status, 2);
  }
}

// lib.asm has no org, so it goes on where main.asm stopped: jsr takes $3000 to $3002, which puts
// puts at $3003, the operand in BD 30 03. The line after end in main.asm would be an error if it
// were assembled.
TEST(VornasmCommandTest, SeveralFilesMakeOneImageEachEndedByItsEnd) {
  TempDir dir;
  dir.Write("main.asm",
            LfLines({"\torg\t$3000", "\tjsr\tputs", "\tend", "\tnot read: after the end"}));
  dir.Write("lib.asm", LfLines({"puts\tldaa\t,x", "\trts", "\tend"}));
  ASSERT_EQ(RunVornasm({"-o", "both.bin", "main.asm", "lib.asm"}, dir.Path()).status, 0);
  // The length 6 is needed because the fifth byte is zero.
  EXPECT_EQ(ReadFile(dir.Path() / "both.bin"), std::string("\xBD\x30\x03\xA6\x00\x39", 6));

  // A file may end without its end directive, but not one that begins as vornc's output does.
  dir.Write("lib.asm", LfLines({"puts\tldaa\t,x", "\trts"}));
  ASSERT_EQ(RunVornasm({"-o", "both.bin", "main.asm", "lib.asm"}, dir.Path()).status, 0);
  EXPECT_EQ(ReadFile(dir.Path() / "both.bin"), std::string("\xBD\x30\x03\xA6\x00\x39", 6));
  // It begins with a jump to startup and defines both startup and the puts that main.asm calls, so
  // the missing end is the one error left to report.
  dir.Write("cut.asm", LfLines({"\tjmp\tstartup", "puts", "startup", "\trts"}));
  ToolRun run = RunVornasm({"main.asm", "cut.asm"}, dir.Path());
  EXPECT_EQ(run.err,
            "cut.asm:4: error: the program has no end directive (was its compile cut short?)\n    "
            "\trts\n");
  EXPECT_EQ(run.status, 1);
}

// A program with errors and what vornasm says about it.
struct ErrorCase {
  // Assembled as prog.asm, which is why the expected messages carry that name.
  std::string program;
  // The whole of the error output: each message is followed by its source line, indented by four
  // blanks.
  std::string err;
};

// The fdb fills $1000 to $1003, so the later org $1003 meets its last byte. From $FFFE two bytes
// fit and the third runs past $FFFF; that is reported once, not again for the lines after it. A
// missing end is reported at the last line and ahead of the undefined labels, which follow in line
// order. In the last case bra may use a label defined further down, but equ may not.
const ErrorCase kErrorCases[] = {
    {LfLines({"\tldaa\t#300", "\tfoo", "\tbra\tnowhere", "\tend"}),
     "prog.asm:1: error: the value 300 does not fit in a byte (-128 to 255)\n    \tldaa\t#300\n"
     "prog.asm:2: error: unknown mnemonic \"foo\"\n    \tfoo\n"
     "prog.asm:3: error: undefined label \"nowhere\"\n    \tbra\tnowhere\n"},
    {LfLines({"\torg\t$1000", "\tfdb\t1,2", "\torg\t$1003", "\tfcb\t3", "\tend"}),
     "prog.asm:4: error: $1003 already holds a byte from prog.asm:2\n    \tfcb\t3\n"},
    {LfLines({"\torg\t$FFFE", "\tfcb\t1,2,3", "\tfcb\t4", "later\tnop", "\tend"}),
     "prog.asm:2: error: the program does not fit in memory: it runs past $FFFF (from the org at "
     "prog.asm:1)\n"
     "    \tfcb\t1,2,3\n"},
    // vornc's output cut short (it begins as vornc's does); a hand-written file may leave out
    // its end.
    {LfLines({"\tjmp\tstartup", "\tjsr\tlib_sum", "\tstx\tcount"}),
     "prog.asm:3: error: the program has no end directive (was its compile cut short?)\n    "
     "\tstx\tcount\n"
     "prog.asm:1: error: undefined label \"startup\"\n    \tjmp\tstartup\n"
     "prog.asm:2: error: undefined label \"lib_sum\"\n    \tjsr\tlib_sum\n"
     "prog.asm:3: error: undefined label \"count\"\n    \tstx\tcount\n"},
    {LfLines({"\tjsr\tlib_sum", "\tstx\tcount"}),
     "prog.asm:1: error: undefined label \"lib_sum\"\n    \tjsr\tlib_sum\n"
     "prog.asm:2: error: undefined label \"count\"\n    \tstx\tcount\n"},
    {LfLines({"\tbra\tlater", "here\tequ\tlater", "later\tnop", "\tend"}),
     "prog.asm:2: error: the operand of equ uses a label that is defined only further down\n    "
     "here\tequ\tlater\n"},
};

// Asks for an image over an existing file and for a new listing, so that both a replaced and a
// newly made output would be noticed.
TEST(VornasmCommandTest, ReportsEveryErrorAndWritesNothing) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    dir.Write("prog.asm", c.program);
    dir.Write("old.s19", "old bytes\n");
    ToolRun run = RunVornasm({"-o", "old.s19", "-l", "prog.lst", "prog.asm"}, dir.Path());
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFile(dir.Path() / "old.s19"), "old bytes\n")
        << "an existing output keeps its bytes";
    EXPECT_FALSE(fs::exists(dir.Path() / "prog.lst"));
    // The two entries are prog.asm and old.s19. A temporary file left behind would make a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
        << "no file is left";
  }
}

// Three bad lines against a limit of two: the third is not reported, and a closing message names
// the option that raises the limit.
TEST(VornasmCommandTest, StopsAtTheErrorLimit) {
  TempDir dir;
  dir.Write("prog.asm", LfLines({"\tfoo", "\tfoo", "\tfoo", "\tend"}));
  ToolRun run = RunVornasm({"--max-errors", "2", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.err,
            "prog.asm:1: error: unknown mnemonic \"foo\"\n    \tfoo\nprog.asm:2: error: unknown "
            "mnemonic \"foo\"\n"
            "    \tfoo\nvornasm: stopped after 2 errors (see --max-errors)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(VornasmCommandTest, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  dir.Write("prog.asm", kSmall);
  fs::create_directory(dir.Path() / "out.s19");  // a folder cannot be replaced by a file
  ToolRun run = RunVornasm({"-o", "out.s19", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 1);
  // Looks for the part up to the colon, since the reason that follows is the system's own text.
  EXPECT_NE(run.err.find("vornasm: cannot replace out.s19: "), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_directory(dir.Path() / "out.s19"));
  // prog.asm and the folder out.s19.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no file is left";
}

// A symbolic link keeps pointing at the file it names, which gets the new bytes; a pipe (like
// a device such as /dev/null) is written, not replaced by a regular file.
TEST(VornasmCommandTest, LinksAndPipesAreWrittenThrough) {
  TempDir dir;
  dir.Write("prog.asm", kSmall);
  dir.Write("real.s19", "old\n");
  // The target is relative, so it is looked up from the link's own folder and not from the test's
  // working directory.
  fs::create_symlink("real.s19", dir.Path() / "link.s19");
  ASSERT_EQ(RunVornasm({"-o", "link.s19", "prog.asm"}, dir.Path()).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.s19"));
  // The header still says "prog" although the output is link.s19, so the image of the first table
  // entry fits here as well.
  EXPECT_EQ(ReadFile(dir.Path() / "real.s19"), WithoutBlanks(kImageCases[0].bytes));

  const fs::path pipe = dir.Path() / "pipe.s19";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a pipe blocks until its other end is opened too, so the reader needs its own thread
  // and must be started before vornasm runs. Done one after the other, the two would wait for each
  // other.
  std::thread reader([&] { received = ReadFile(pipe); });
  ToolRun run = RunVornasm({"-o", "pipe.s19", "prog.asm"}, dir.Path());
  // received belongs to the thread until it has been joined, so it must not be looked at earlier.
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(received, WithoutBlanks(kImageCases[0].bytes));
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// Goes round once: source to image, source to export, export to image. The two images must agree.
TEST(VornasmCommandTest, TheMotorolaExportAssemblesToTheSameImage) {
  TempDir dir;
  dir.Write("prog.asm", ReadFile(EVERY_OPCODE_PROGRAM));
  ASSERT_EQ(RunVornasm({"-o", "first.s19", "prog.asm"}, dir.Path()).status, 0);
  ToolRun exported = RunVornasm({"--motorola", "prog.asm"}, dir.Path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("\n\torg\t$0200\n"), std::string::npos);
  // The byte $38 after swi comes out as an fcb on its own line, so the export keeps it in the
  // image.
  EXPECT_NE(exported.out.find("\n\tswi\n\tfcb\t$38\n"), std::string::npos);
  dir.Write("again.asm", exported.out);
  ASSERT_EQ(RunVornasm({"-o", "second.s19", "again.asm"}, dir.Path()).status, 0);
  std::string first = ReadFile(dir.Path() / "first.s19");
  std::string second = ReadFile(dir.Path() / "second.s19");
  // The S0 line holds the source's name, prog in one and again in the other, so the comparison
  // starts at the end of the first line.
  EXPECT_EQ(first.substr(first.find('\n')), second.substr(second.find('\n')))
      << "only the module name may differ";
}

// Texts go out as fcc runs of at most 60 printable characters, between the first delimiter
// they do not hold (a run that would hold every one is cut before the last), and fcb for any
// other byte; the export assembles again.
TEST(VornasmCommandTest, TheMotorolaExportWritesTextsAsFccRunsAndBytes) {
  TempDir dir;
  // The 68 letters split into 60 and 8. 'a/b' holds a slash, so it moves on to the next delimiter,
  // the double quote. The last text holds every delimiter up to "=": it is cut before the "=",
  // which can then enclose the first part, and the rest, "=j", goes back to slashes.
  dir.Write(
      "prog.asm",
      LfLines({"\tfcb\t'hello',7,'a/b',0",
               "\tfcc\t/ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOP/",
               "\tfcc\t'a/b\"c|d!e#f%g&h:i=j'", "\tend"}));
  ToolRun run = RunVornasm({"--motorola", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\torg\t$0100\n* prog.asm\n"
            "\tfcc\t/hello/\n"
            "\tfcb\t7\n"
            "\tfcc\t\"a/b\"\n"
            "\tfcb\t0\n"
            "\tfcc\t/ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH/\n"
            "\tfcc\t/IJKLMNOP/\n"
            "\tfcc\t=a/b\"c|d!e#f%g&h:i=\n"
            "\tfcc\t/=j/\n"
            "\tend\n");
  dir.Write("again.asm", run.out);
  ToolRun again = RunVornasm({"-o", "again.bin", "again.asm"}, dir.Path());
  EXPECT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(RunVornasm({"-o", "prog.bin", "prog.asm"}, dir.Path()).status, 0);
  // Compared as binary because that format carries no module name, so the whole files must be
  // equal.
  EXPECT_EQ(ReadFile(dir.Path() / "again.bin"), ReadFile(dir.Path() / "prog.bin"));
}

// loop differs from Loop only in case, so the first keeps its name and the second becomes r1. The
// numbers count the renamed labels alone, and the old name stays in a comment at the definition.
// Loop and fine_name pass unchanged, as does the branch that refers to Loop.
TEST(VornasmCommandTest, TheCrasmExportRenamesOnlyWhatCrasmCannotTake) {
  TempDir dir;
  dir.Write("prog.asm", LfLines({"Loop\tnop", "loop\tnop", "a\tnop", ".local\tnop",
                                 "a_name_longer_than_thirty_six_characters\tnop",
                                 "fine_name\tbra\tLoop", "\tend"}));
  ToolRun run = RunVornasm({"--crasm", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\tcpu\t6800\n\t* =\t$0100\n; prog.asm\n"
            "Loop\tnop\n"
            "r1\tnop\t; was loop\n"
            "r2\tnop\t; was a\n"
            "r3\tnop\t; was .local\n"
            "r4\tnop\t; was a_name_longer_than_thirty_six_characters\n"
            "fine_name\tbra\tLoop\n"
            "; end\n");
}

// A command line that vornasm refuses, and what it says.
struct UsageCase {
  std::vector<std::string> args;
  // Without the "Try 'vornasm --help'." line, which the test adds to each.
  std::string err;
};

// The number of record bytes is checked twice. 0 fails the general range of 1 to 255. 253 passes
// that but not the S-record limit, because with two address bytes and a checksum the count would
// be 256, more than its byte holds.
const UsageCase kUsageCases[] = {
    {{}, "vornasm: no source file named\n"},
    {{"--fast", "prog.asm"}, "vornasm: unknown option --fast\n"},
    {{"-o"}, "vornasm: -o needs a file name\n"},
    {{"-f", "elf", "prog.asm"}, "vornasm: unknown format \"elf\" (srec, ihex or bin)\n"},
    {{"--record-bytes", "0", "prog.asm"},
     "vornasm: --record-bytes needs a number from 1 to 255, not \"0\"\n"},
    {{"--record-bytes=253", "prog.asm"},
     "vornasm: --record-bytes for S-records needs a number from 1 to 252\n"},
    {{"--fill", "256", "prog.asm"},
     "vornasm: --fill needs a byte from 0 to 255 ($FF), not \"256\"\n"},
    {{"--start=$10000", "prog.asm"},
     "vornasm: --start needs an address from $0000 to $FFFF, not \"$10000\"\n"},
    {{"-o", "prog.elf", "prog.asm"},
     "vornasm: cannot tell the format of prog.elf from its extension (use -f srec, ihex or bin)\n"},
};

TEST(VornasmCommandTest, BadCommandLinesExitWithStatus2) {
  for (const UsageCase& c : kUsageCases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    // The source exists and is good, so a refusal comes from the arguments and not from a file
    // that cannot be read.
    dir.Write("prog.asm", kSmall);
    ToolRun run = RunVornasm(c.args, dir.Path());
    EXPECT_EQ(run.err, c.err + "Try 'vornasm --help'.\n");
    EXPECT_EQ(run.status, 2);
  }
  TempDir dir;
  // The command line itself is well formed here, so the status is 1 and the hint about --help is
  // left out.
  ToolRun unreadable = RunVornasm({"nothere.asm"}, dir.Path());
  EXPECT_EQ(unreadable.err, "vornasm: cannot read nothere.asm: No such file or directory\n");
  EXPECT_EQ(unreadable.status, 1);
}

TEST(VornasmCommandTest, HelpAndVersion) {
  TempDir dir;
  ToolRun help = RunVornasm({"--help"}, dir.Path());
  // Only the beginning is checked, so the list of options can grow without a change here.
  EXPECT_TRUE(help.out.starts_with("Usage: vornasm [options] SOURCE.asm...\n"));
  EXPECT_EQ(help.status, 0);
  ToolRun version = RunVornasm({"--version"}, dir.Path());
  EXPECT_TRUE(version.out.starts_with("vornasm (vornc) "));
  EXPECT_EQ(version.status, 0);
}

}  // namespace

namespace {

// The installed monitor goes by its name in the map and the listing, not by where it is installed.
TEST(VornasmCommandTest, TheMonitorGoesByItsName) {
  TempDir dir;
  dir.Write("prog.asm", LfLines({"\tldx\t#0", "\tint\t$38", "\tend"}));
  ToolRun run =
      RunVornasm({"--monitor", "-m", "prog.map", "-l", "prog.lst", "prog.asm"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"prog.map", "prog.lst"}) {
    const std::string text = ReadFile(dir.Path() / name);
    // The blank before the name matters: with a folder in front of it, a slash would stand there
    // and the search would fail.
    EXPECT_NE(text.find(" monitor.asm:"), std::string::npos) << name;
    EXPECT_EQ(text.find("share/vornc"), std::string::npos) << name;
  }
}

}  // namespace
