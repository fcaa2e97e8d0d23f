// Whole runs of vornsim on hand-written assembly text: the display format, run-time faults,
// assembly errors as the user sees them, the options and the exit statuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "image_formats/image_formats.h"
#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

using vornsim_testing::CrLfLines;
using vornsim_testing::RunAssembly;
using vornsim_testing::SimResult;

// Lines joined with LF alone, which vornsim reads as well as CR LF.
std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Service $24 writes X as a signed 16-bit number, $25 writes A as a signed byte and $23 writes the
// text at X up to its zero byte; $38 ends the run. The loads sit at the edges of the ranges: $8000
// gives -32768 and $ffff -1 in X, $80 gives -128 and $ff -1 in A. In t1 each doubled quote stands
// for one quote, and the byte $E9 must come out unchanged though it is not ASCII.
TEST(CommandTest, ServicesWriteTextsAndSignedNumbersEachOnALine) {
  std::vector<std::string> lines = {
      "\tldx\t#$8000", "\tint\t$24", "\tldx\t#32767", "\tint\t$24",
      "\tldx\t#0",     "\tint\t$24", "\tldx\t#$ffff", "\tint\t$24",
      "\tldaa\t#$80",  "\tint\t$25", "\tldaa\t#127",  "\tint\t$25",
      "\tldaa\t#$ff",  "\tint\t$25", "\tldx\t#t1",    "\tint\t$23",
      "\tldx\t#t2",    "\tint\t$23", "\tint\t$38",    "t1\tdb\t'caf\xE9 ''x''',0",
      "t2\tdb\t'',0",  "\tend",
  };
  const std::string shown = "-32768\n32767\n0\n-1\n-128\n127\n-1\ncaf\xE9 'x'\n\n";
  for (const std::string& text : {CrLfLines(lines), LfLines(lines)}) {
    SimResult result = RunAssembly(text);
    EXPECT_EQ(result.out, shown);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// A program that faults, the options it runs with and what vornsim says on standard error.
struct FaultCase {
  std::vector<std::string> lines;
  std::vector<std::string> options;
  std::string err;
};

// The addresses follow from the start at $0100 and the instruction lengths: ldx # takes three
// bytes, so what follows it is at $0103. In the jmp case mid is $0103 and mid+01 is $0104, inside
// the ldx. With --max-steps 5, five bra run at 4 cycles each, 20 in all, and the fault comes
// before the sixth; with 0 it comes before the first. The last text fills $FFFE and $FFFF, which
// leaves no address for a zero byte. A fault outside the program has no source line, so its
// message gives no line number.
const FaultCase kFaultCases[] = {
    {{"\tint\t$41", "\tend"},
     {},
     "prog.asm:1: run-time fault at $0100: unknown service $41\n    \tint\t$41\n"},
    {{"\tldx\t#01", "\tdb\t'VORN BASIC LIBRARY'", "\tend"},
     {},
     "prog.asm:2: run-time fault at $0103: execution reached $0103, which holds no instruction (it "
     "is data or "
     "inside an instruction), coming from the instruction at $0100\n    \tdb\t'VORN BASIC "
     "LIBRARY'\n"},
    {{"\tldx\t#01", "\tend"},
     {},
     "prog.asm: run-time fault at $0103: execution reached $0103, which holds no instruction (it "
     "is outside the "
     "program), coming from the instruction at $0100\n"},
    {{"\tend"},
     {},
     "prog.asm: run-time fault at $0100: execution reached $0100, which holds no instruction (it "
     "is "
     "outside the program)\n"},
    {{"\tjmp\tmid+01", "mid", "\tldx\t#01", "\tend"},
     {},
     "prog.asm:3: run-time fault at $0104: execution reached $0104, which holds no instruction (it "
     "is data or "
     "inside an instruction), coming from the instruction at $0100\n    \tldx\t#01\n"},
    {{"\trts", "\tend"},
     {},
     "prog.asm:1: run-time fault at $0100: rts with nothing to return to\n    \trts\n"},
    {{"Lloop ", "\tbra\tLloop", "\tend"},
     {"--max-steps", "5", "--stats"},
     "prog.asm:2: run-time fault at $0100: more than 5 instructions (see --max-steps)\n    "
     "\tbra\tLloop\n"
     "instructions: 5\ncycles: 20\n"},
    {{"\tint\t$38", "\tend"},
     {"--max-steps=0"},
     "prog.asm:1: run-time fault at $0100: more than 0 instructions (see --max-steps)\n    "
     "\tint\t$38\n"},
    {{"Lr", "\tjsr\tLr", "\tend"},
     {},
     "prog.asm:2: run-time fault at $0100: stack overflow: the stack has grown down to the "
     "program\n    \tjsr\tLr\n"},
    {{"\tldx\t#tx", "\tint\t$23", "\tint\t$38", "\torg\t$FFFE", "tx\tfcb\t$41,$42", "\tend"},
     {},
     "prog.asm:2: run-time fault at $0103: the text at $FFFE has no zero byte to end it by $FFFF\n "
     "   \tint\t$23\n"},
};

TEST(CommandTest, RunTimeFaultsExitWithStatus2AndSayWhere) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.lines.front());
    SimResult result = RunAssembly(CrLfLines(c.lines), c.options);
    EXPECT_EQ(result.err, c.err);
    // This covers the text that runs to $FFFF without a zero byte as well: none of it may be
    // written before the fault.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 2);
  }
}

TEST(CommandTest, OutputBeforeAFaultIsKept) {
  // ldaa # and int take two bytes each, which puts the rts at $0104; the 7 is written before it
  // faults.
  SimResult result = RunAssembly(CrLfLines({"\tldaa\t#07", "\tint\t$25", "\trts", "\tend"}));
  EXPECT_EQ(result.out, "7\n");
  EXPECT_EQ(result.err,
            "prog.asm:3: run-time fault at $0104: rts with nothing to return to\n    \trts\n");
  EXPECT_EQ(result.status, 2);
}

TEST(CommandTest, AssemblyErrorsExitWithStatus1AndShowTheLine) {
  SimResult result = RunAssembly(CrLfLines({"\tint\t$38", "\tfoo\t#01", "\tend"}));
  EXPECT_EQ(result.err, "prog.asm:2: assembly error: unknown mnemonic \"foo\"\n    \tfoo\t#01\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);

  // A file of no line at all, vornc's output cut short at once, lacks the end too.
  SimResult empty = RunAssembly("");
  // With no line to point at, the message carries the file name alone.
  EXPECT_EQ(
      empty.err,
      "prog.asm: assembly error: the program has no end directive (was its compile cut short?)\n");
  EXPECT_EQ(empty.status, 1);

  // vornc's output cut short: it begins as vornc's does and lacks the end.
  SimResult cut = RunAssembly(CrLfLines({"\tjmp\tstartup", "startup"}));
  EXPECT_EQ(cut.err,
            "prog.asm:2: assembly error: the program has no end directive (was its compile cut "
            "short?)\n    startup\n");
  EXPECT_EQ(cut.status, 1);

  // The missing end of vornc's output is said before the errors it causes: a compile cut short
  // lacks the library block, whose labels the lines use.
  SimResult cut_calls =
      RunAssembly(CrLfLines({"\tjmp\tstartup", "\tjsr\tlib_sum", "\tstx\tcount"}));
  // Neither lib_sum nor count is defined here, yet the exact comparison leaves no room for a
  // message about them: the missing end stands alone.
  EXPECT_EQ(
      cut_calls.err,
      "prog.asm:3: assembly error: the program has no end directive (was its compile cut short?)\n"
      "    \tstx\tcount\n");
  EXPECT_EQ(cut_calls.status, 1);
}

TEST(CommandTest, StatsAndTraceGoToStandardError) {
  std::string program =
      CrLfLines({"\tldx\t#01", "\tstx\t$80", "\tint\t$24", "\tint\t$38", "\tend"});
  SimResult stats = RunAssembly(program, {"--stats"});
  EXPECT_EQ(stats.out, "1\n");
  // ldx # takes 3 cycles, stx to a direct address 5 and each int 12: 3+5+12+12 = 32. The int $38
  // that ends the run is counted too.
  EXPECT_EQ(stats.err, "instructions: 4\ncycles: 32\n");
  EXPECT_EQ(stats.status, 0);

  SimResult trace = RunAssembly(program, {"--trace"});
  EXPECT_EQ(trace.out, "1\n");
  // Each line shows the registers after its instruction: X is already 0001 on the line of the ldx.
  // The stx takes the two-byte direct form, so the next address is 0105.
  EXPECT_EQ(trace.err,
            "0100  ldx  #$0001  A=00 B=00 X=0001 SP=FFFF CC=-----\n"
            "0103  stx  $80     A=00 B=00 X=0001 SP=FFFF CC=-----\n"
            "0105  int  $24     A=00 B=00 X=0001 SP=FFFF CC=-----\n"
            "0107  int  $38     A=00 B=00 X=0001 SP=FFFF CC=-----\n");
  EXPECT_EQ(trace.status, 0);
}

// A command line that vornsim refuses, with what it says; the program file exists.
struct UsageCase {
  std::vector<std::string> args;
  std::string err;
};

// An unreadable file gives status 3 like the rest, but its message carries the system's reason in
// place of the hint to try --help. An option given twice is refused; the last one does not win.
const UsageCase kUsageCases[] = {
    {{}, "vornsim: no program named\nTry 'vornsim --help'.\n"},
    {{"--fast", "prog.asm"}, "vornsim: unknown option --fast\nTry 'vornsim --help'.\n"},
    {{"--max-steps"}, "vornsim: --max-steps needs a number\nTry 'vornsim --help'.\n"},
    {{"--max-steps", "many", "prog.asm"},
     "vornsim: --max-steps needs a number, not \"many\"\nTry 'vornsim --help'.\n"},
    {{"prog.asm", "prog.asm"},
     "vornsim: only images can be loaded together (.s19, .hex, .bin), not prog.asm\nTry 'vornsim "
     "--help'.\n"},
    {{"nothere.asm"}, "vornsim: cannot read nothere.asm: No such file or directory\n"},
    {{"--profile=a.txt", "--profile=b.txt", "prog.asm"},
     "vornsim: --profile=FILE is given twice\nTry 'vornsim --help'.\n"},
    {{"--profile-format=table", "--profile-format=callgrind", "prog.asm"},
     "vornsim: --profile-format is given twice\nTry 'vornsim --help'.\n"},
    {{"--trace=basic", "prog.asm"},
     "vornsim: --trace=basic shows the lines of a VORN BASIC program, which vornsim knows when it "
     "compiles "
     "PROGRAM.bas itself: give the .bas, not prog.asm\nTry 'vornsim --help'.\n"},
};

TEST(CommandTest, BadCommandLinesExitWithStatus3) {
  for (const UsageCase& c : kUsageCases) {
    SCOPED_TRACE(c.err);
    testing_support::TempDir dir;
    dir.Write("prog.asm", CrLfLines({"\tint\t$38", "\tend"}));
    SimResult result = vornsim_testing::RunVornsim(c.args, dir.Path());
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 3);
  }
}

// A program at $2000 that prints and ends, assembled in process and written in each format.
std::string ImageOf(image_formats::Format format) {
  // The six bytes at $2000 are 86 2A, 3F 25 and 3F 38. None is part of an address, so the binary
  // image runs wherever --org puts it. The end directive makes go, $2000, the start.
  std::string text =
      LfLines({"\torg\t$2000", "go\tldaa\t#42", "\tint\t$25", "\tint\t$38", "\tend\tgo"});
  // The lines are views, so text has to live until Assemble is done.
  std::vector<std::string_view> lines = mcasm::SplitLines(text);
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot stand in a function
  // that returns a string; after a failure the image is still written out.
  EXPECT_TRUE(mcasm::Assemble(lines, *image, error)) << error.message;
  switch (format) {
    case image_formats::Format::kSRecords:
      return image_formats::WriteSRecords(*image, "prog", 32);
    case image_formats::Format::kIntelHex:
      return image_formats::WriteIntelHex(*image, 32);
    case image_formats::Format::kBinary:
      return image_formats::WriteBinary(*image, 0xFF);
  }
  return "";
}

// An image file, the options and what vornsim does with it.
struct ImageRunCase {
  // No option tells vornsim the format, so the extension has to agree with the format below, which
  // only chooses the writer in ImageOf.
  const char* file;
  image_formats::Format format;
  std::vector<std::string> options;
  std::string out;
  std::string err;
  int status;
  std::string bytes = "";  // the file's bytes, when not the program of ImageOf
};

const ImageRunCase kImageRuns[] = {
    {"prog.s19", image_formats::Format::kSRecords, {}, "42\n", "", 0},
    {"prog.hex",
     image_formats::Format::kIntelHex,
     {"--stats"},
     "42\n",
     "instructions: 3\ncycles: 26\n",
     0},
    {"prog.bin", image_formats::Format::kBinary, {"--org", "$2000"}, "42\n", "", 0},
    {"prog.bin", image_formats::Format::kBinary, {"--org=0x2002"}, "42\n", "", 0},
    {"prog.bin",
     image_formats::Format::kBinary,
     {"--org", "$3000"},
     "",
     "prog.bin: run-time fault at $3000: unknown service $41\n",
     2,
     std::string("\x3F\x41", 2)},
    {"prog.bin",
     image_formats::Format::kBinary,
     {},
     "",
     "vornsim: prog.bin: a binary image needs --org ADDR, the address it goes to\n",
     1},
};

TEST(CommandTest, RunsImagesFromTheirStartAddress) {
  for (const ImageRunCase& c : kImageRuns) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.options.empty() ? "" : c.options.front()));
    testing_support::TempDir dir;
    dir.Write(c.file, c.bytes.empty() ? ImageOf(c.format) : c.bytes);
    std::vector<std::string> args = c.options;
    args.emplace_back(c.file);
    SimResult result = vornsim_testing::RunVornsim(args, dir.Path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// crasm's S-records end with S9 0000 whatever the start: --start names it, for any image.
TEST(CommandTest, StartRunsAnImageFromTheAddressItNames) {
  std::string records = ImageOf(image_formats::Format::kSRecords);
  // An S stands only at the head of a record, the rest being digits and the letters A to F, so the
  // first S9 is the end record.
  const std::size_t s9 = records.find("S9");
  ASSERT_NE(s9, std::string::npos);
  // The new end record needs a right checksum, the complement of 03+00+00, which is FC; otherwise
  // the image would be refused before its start mattered.
  records = records.substr(0, s9) + "S9030000FC\n";
  testing_support::TempDir dir;
  dir.Write("crasm.s19", records);
  dir.Write("prog.bin", ImageOf(image_formats::Format::kBinary));
  dir.Write("prog.asm", CrLfLines({"\tint\t$38", "\tend"}));
  // Without --start the run begins at the $0000 of the end record, where nothing is loaded. For
  // the binary, --org says where the bytes go and --start where to begin among them. A second
  // --start is refused even with the same value, and $12345 needs more than 16 bits.
  struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {{"crasm.s19"},
       "",
       "crasm.s19: run-time fault at $0000: execution reached $0000, which holds no instruction "
       "(it is outside the program)\n",
       2},
      {{"--start", "$2000", "crasm.s19"}, "42\n", "", 0},
      // From $2002 the ldaa #42 is passed over: A holds its reset value, 0.
      {{"--start=0x2002", "crasm.s19"}, "0\n", "", 0},
      {{"--org", "$2000", "--start", "$2002", "prog.bin"}, "0\n", "", 0},
      {{"--start", "$2000", "prog.asm"},
       "",
       "vornsim: --start is for an image (.s19, .hex, .bin), not prog.asm, whose end directive "
       "names where it starts\n"
       "Try 'vornsim --help'.\n",
       3},
      {{"--start", "$2000", "--start", "$2000", "crasm.s19"},
       "",
       "vornsim: --start is given twice\nTry 'vornsim --help'.\n",
       3},
      {{"--start", "$12345", "crasm.s19"},
       "",
       "vornsim: --start needs reset or an address from $0000 to $FFFF, not \"$12345\"\nTry "
       "'vornsim --help'.\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    SimResult result = vornsim_testing::RunVornsim(c.args, dir.Path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CommandTest, RefusesABrokenImage) {
  testing_support::TempDir dir;
  // 05+10+00+86+41 is $DC, whose complement is 23; the record says 24.
  dir.Write("bad.s19", "S1051000864124\n");
  SimResult result = vornsim_testing::RunVornsim({"bad.s19"}, dir.Path());
  EXPECT_EQ(result.err, "vornsim: bad.s19: line 1: wrong checksum\n");
  EXPECT_EQ(result.status, 1);
  dir.Write("prog.asm", CrLfLines({"\tint\t$38", "\tend"}));
  // An option that does not suit the file is a usage error, status 3, where the damaged image
  // above gives 1.
  SimResult org = vornsim_testing::RunVornsim({"--org", "$100", "prog.asm"}, dir.Path());
  EXPECT_EQ(org.err,
            "vornsim: --org is for a binary image (.bin), not prog.asm\nTry 'vornsim --help'.\n");
  EXPECT_EQ(org.status, 3);
}

TEST(CommandTest, HelpDescribesTheOptions) {
  testing_support::TempDir dir;
  SimResult result = vornsim_testing::RunVornsim({"--help"}, dir.Path());
  // rfind from position 0 can match only there, so the help has to begin with these usage lines;
  // the text after them may change as long as it names the options below.
  EXPECT_EQ(
      result.out.rfind("Usage: vornsim [--trace] [--stats] [--max-steps N] [--profile[=FILE]]\n"
                       "               PROGRAM.asm | PROGRAM.bas\n"
                       "       vornsim --trace=basic [options] PROGRAM.bas\n",
                       0),
      0u);
  for (const char* option :
       {"--max-steps N", "--trace=basic", "--profile[=FILE]", "--profile-format=table|callgrind"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(result.status, 0);
  SimResult version = vornsim_testing::RunVornsim({"--version"}, dir.Path());
  EXPECT_TRUE(version.out.starts_with("vornsim (vornc) "));
  EXPECT_EQ(version.status, 0);
}

}  // namespace
