// Whole runs of vornsim on the bare machine: the programs in machines/ (an echo monitor in
// ROM, a number guessing game, a parallel and a bit-banged terminal on a PIA, an
// interrupt-driven echo, a line's echo that ends, a ROM with a program loaded beside it, a
// write into ROM) assembled into images and run with scripted input to known transcripts; the
// options around them; a conversation over pipes; and a terminal in raw mode, restored after
// the run.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "image_formats/image_formats.h"
#include "run_vornsim.h"
#include "support/run_program.h"
#include "vornsim/device_list.h"
#include "vornsim/options.h"

namespace {

using vornsim_testing::RunVornsim;
using vornsim_testing::SimResult;

const std::filesystem::path kMachines =
    std::filesystem::path(TEST_SOURCE_DIR) / "vornsim" / "machines";

// Assembles machines/NAME.asm into NAME.s19 in dir; without_start leaves out its S9 record.
void WriteImage(const testing_support::TempDir& dir, const std::string& name,
                bool without_start = false) {
  const std::string text = testing_support::ReadFile(kMachines / (name + ".asm"));
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  ASSERT_TRUE(mcasm::Assemble(mcasm::SplitLines(text), *image, error))
      << name << ": " << error.message;
  std::string records = image_formats::WriteSRecords(*image, name, 32);
  if (without_start) records.erase(records.find("S9"));
  dir.Write(name + ".s19", records);
}

struct MachineCase {
  const char* what;
  std::vector<std::string> images;  // from machines/, in the order given to vornsim
  std::vector<std::string> options;
  std::string input;  // in input.txt, given with --input when not empty
  std::string out;
  std::string err;
  int status;
};

const MachineCase kMachineCases[] = {
    {"the echo monitor greets, then sends each byte back in upper case; the end of the input ends "
     "the run",
     {"echo_rom"},
     {"--acia", "$8004"},
     "hello, World\r",
     "ECHO>HELLO, WORLD\r",
     "",
     0},
    {"an ACIA whose registers are elsewhere is not the one the program polls: putc waits for good",
     {"echo_rom"},
     {"--acia", "$8008", "--max-steps", "5000"},
     "x",
     "",
     "echo_rom.s19: run-time fault at $F036: more than 5000 instructions (see --max-steps)\n"
     "echo_rom.s19: note: the program kept reading $8004, where neither the program nor a device "
     "is (the ACIA is "
     "where --machine acia=ADDR or --acia STATUS puts it; the monitor's ACIA setting must agree)\n",
     2},
    {"with --input-end=hold the program polls on after the end, in its receive loop",
     {"echo_rom"},
     {"--acia=$8004", "--input-end=hold", "--max-steps=3000"},
     "ok",
     "ECHO>OK",
     "echo_rom.s19: run-time fault at $F019: more than 3000 instructions (see --max-steps)\n",
     2},
    {"the guessing game: a key that is no digit is ignored",
     {"guess"},
     {"--acia", "$8004"},
     "50\r2x5\r42\r",
     "GUESS MY NUMBER, 1 TO 99\r\n? 50\r\nLOWER\r\n? 25\r\nHIGHER\r\n? 42\r\nRIGHT IN 3\r\n",
     "",
     0},
    {"the player leaves before the end: the input ends, and so does the run",
     {"guess"},
     {"--acia", "$8004"},
     "7\r",
     "GUESS MY NUMBER, 1 TO 99\r\n? 7\r\nHIGHER\r\n? ",
     "",
     0},
    {"a parallel terminal: keys on side A of a PIA, the display on side B",
     {"pia_echo"},
     {"--pia", "$8010"},
     "keys\r\n",
     "keys\r\n",
     "",
     0},
    {"a bit-banged terminal at 9600 baud: PA0 from it, PB0 to it",
     {"bitbang_echo"},
     {"--pia", "$8010", "--pia-serial", "9600"},
     "Hi there\r\n\x00\xFF",
     "Hi there\r\n\x00\xFF",
     "",
     0},
    {"the same, its lines named",
     {"bitbang_echo"},
     {"--pia", "$8010", "--pia-serial=9600,a0,b0"},
     "ok",
     "ok",
     "",
     0},
    {"an interrupt-driven echo waits in wai between the bytes; the end of the input ends it",
     {"irq_echo"},
     {"--acia", "$8004"},
     "a\x01\xFF",
     "a\x01\xFF",
     "",
     0},
    {"a ROM and a program loaded together, from the reset vector; the stack lies below both",
     {"rom_monitor", "rom_program"},
     {"--acia", "$8004", "--start", "reset"},
     "",
     "from ROM\r\n",
     "",
     0},
    {"a write into ROM is a fault naming its address",
     {"rom_write"},
     {"--rom", "$F000-$FFFF"},
     "",
     "",
     "rom_write.s19: run-time fault at $F005: write of $01 to ROM at $F00A (see --rom-writes)\n",
     2},
    {"or ignored, as a real ROM does; --dump shows the byte unchanged",
     {"rom_write"},
     {"--rom", "$F000-$FFFF", "--rom-writes=ignore", "--dump", "$F008-$F00A"},
     "",
     "",
     "F008  0F 3E 00\n",
     0},
    {"without ROM the write goes in", {"rom_write"}, {"--dump=$F00A"}, "", "", "F00A  01\n", 0},
};

TEST(MachinesTest, ProgramsRunWithScriptedInputToTheirTranscripts) {
  for (const MachineCase& c : kMachineCases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    std::vector<std::string> args = c.options;
    // Images without a start address: they start from the reset vector.
    for (const std::string& image : c.images) {
      WriteImage(dir, image, c.images.size() == 1);
      args.push_back(image + ".s19");
    }
    dir.Write("input.txt", c.input);
    args.insert(args.begin(), {"--input", "input.txt"});
    const SimResult result = RunVornsim(args, dir.Path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// The programs in the Motorola conventions that vornasm's tests hold (tests/vornasm/motorola),
// run from their source with scripted input: the echoing monitor, and the guessing game
// (secrets 73, then 73+37-100 = 10), its first line not a number.
TEST(MachinesTest, TheMotorolaProgramsRunToTheirTranscripts) {
  const struct {
    const char* program;
    std::string input;
    std::string out;
  } rows[] = {
      {"echo.asm", "hi\rthere", "ECHO READY\r\nhi\r\nthere"},
      {"guess.asm", "x\r50\r80\r73\r10\r",
       "GUESS MY NUMBER FROM 1 TO 99\r\n? x\r\n? 50\r\nHIGHER\r\n? 80\r\nLOWER\r\n? 73\r\nRIGHT IN "
       "3\r\n"
       "GUESS MY NUMBER FROM 1 TO 99\r\n? 10\r\nRIGHT IN 1\r\nGUESS MY NUMBER FROM 1 TO 99\r\n? "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    testing_support::TempDir dir;
    dir.Write(row.program, testing_support::ReadFile(std::filesystem::path(TEST_SOURCE_DIR) /
                                                     "vornasm" / "motorola" / row.program));
    dir.Write("input.txt", row.input);
    const SimResult result =
        RunVornsim({"--acia", "$8004", "--input", "input.txt", row.program}, dir.Path());
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// The ACIA's registers apart, its data register below its status register: the program
// sends through $C000 when $C002 says it may, then polls $C002 for a key after the end of
// the input, which ends the run.
TEST(MachinesTest, AnAciaWithItsDataRegisterBelowItsStatus) {
  const std::string source =
      "\torg\t$F000\n\tldx\t#text\nnext\tldaa\t0,x\n\tbeq\tkey\nwait\tldab\t$C002\n\tbitb\t#$02\n"
      "\tbeq\twait\n\tstaa\t$C000\n\tinx\n\tbra\tnext\nkey\tldab\t$C002\n\tbitb\t#$01\n\tbeq\tkey\n"
      "\tsei\n\twai\ntext\tfcc\t'OK'\n\tfcb\t0\n\tend\n";
  const SimResult result =
      vornsim_testing::RunAssembly(source, {"--acia", "$C002,$C000", "--input", "/dev/null"});
  EXPECT_EQ(result.out, "OK");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// From a pipe, what has arrived is read a block at a time: more than one block comes through
// whole and in order.
TEST(MachinesTest, InputComesFromStandardInputToo) {
  testing_support::TempDir dir;
  WriteImage(dir, "echo_rom");
  std::string input;
  std::string echoed = "ECHO>";
  for (int i = 0; i < 10000; ++i) {
    input += static_cast<char>('a' + i % 26);
    echoed += static_cast<char>('A' + i % 26);
  }
  dir.Write("in.txt", input);
  const SimResult result = vornsim_testing::RunCapturing(
      "/bin/sh",
      {"-c", std::string("cat in.txt | ") + VORNSIM_PATH + " --acia '$8004' echo_rom.s19"},
      dir.Path());
  EXPECT_EQ(result.out, echoed);
  EXPECT_EQ(result.status, 0);
}

// The debugger runs the program on the machine a plain run builds: the input (a file or a
// pipe) reaches the ACIA or the PIA, --rom and --start reset hold, an image without its start
// begins at the reset vector. Going back, to the first instruction too, and forwards again
// replays the bytes the program read and the devices' state, and prints nothing twice.
TEST(MachinesTest, TheDebuggerRunsTheMachineARunBuilds) {
  const char* const echo_session =
      "break PUTC if $a == "
      "13\nrun\ncontinue\nreverse-continue\nreverse-continue\ncontinue\ncontinue\n"
      "print $a\ncontinue\n";
  const char* const echo_transcript =
      "Breakpoint 1 at $F02B: PUTC, line 36.\nECHO READY\nBreakpoint 1, line 36\n36\tPUTC\tPSH "
      "B\n\r\nhi\n"
      "Breakpoint 1, line 36\n36\tPUTC\tPSH B\n\nBreakpoint 1, line 36\n36\tPUTC\tPSH B\n\n"
      "No more reverse-execution history.\n13\tRESET\tLDS\t#$00FF\t\tTHE STACK AT THE TOP OF PAGE "
      "0\n\n"
      "Breakpoint 1, line 36\n36\tPUTC\tPSH B\n\nBreakpoint 1, line 36\n36\tPUTC\tPSH B\n$a = "
      "13\n\r\n"
      "thereProgram exited with status 0\n";
  const struct {
    const char* what;
    std::vector<std::string> images;  // from machines/; none: the Motorola echo.asm
    std::string options;
    bool piped;  // the input on standard input, not --input
    std::string input;
    std::string commands;
    std::string out;
  } rows[] = {
      {"the echo monitor from --input, back to its start and forwards again",
       {},
       "--acia '$8004'",
       false,
       "hi\rthere",
       echo_session,
       echo_transcript},
      {"the same from a pipe",
       {},
       "--acia '$8004'",
       true,
       "hi\rthere",
       echo_session,
       echo_transcript},
      {"an image without its start begins at the reset vector",
       {"echo_line"},
       "--acia '$8004'",
       false,
       "hi\r",
       "print $pc\nrun\n",
       "$pc = $F000\nhi\rProgram exited with status 0\n"},
      {"a parallel terminal",
       {"pia_echo"},
       "--pia '$8010'",
       true,
       "keys\r\n",
       "run\n",
       "keys\r\nProgram exited with status 0\n"},
      {"a write into ROM",
       {"rom_write"},
       "--rom '$F000-$FFFF'",
       false,
       "",
       "run\n",
       "run-time fault at $F005: write of $01 to ROM at $F00A (see --rom-writes)\nProgram exited "
       "with status 2\n"},
      {"--start reset over the program's own start",
       {"rom_monitor", "rom_program"},
       "--acia '$8004' --start reset",
       false,
       "",
       "print $pc\nrun\n",
       "$pc = $F000\nfrom ROM\r\nProgram exited with status 0\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::TempDir dir;
    std::string programs;
    for (const std::string& image : row.images) {
      WriteImage(dir, image, row.images.size() == 1);
      programs += " " + image + ".s19";
    }
    if (row.images.empty()) {
      dir.Write("echo.asm", testing_support::ReadFile(std::filesystem::path(TEST_SOURCE_DIR) /
                                                      "vornasm" / "motorola" / "echo.asm"));
      programs = " echo.asm";
    }
    dir.Write("in.txt", row.input);
    dir.Write("cmds", row.commands);
    const std::string command = std::string(row.piped ? "cat in.txt | " : "") + VORNSIM_PATH +
                                " --debug --batch -x cmds " + row.options +
                                (row.piped ? "" : " --input in.txt") + programs;
    const SimResult result = vornsim_testing::RunCapturing("/bin/sh", {"-c", command}, dir.Path());
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// A program that talks with another over pipes: vornsim sends what the program wrote before it
// waits for input, so the other side sees the prompt before it answers.
TEST(MachinesTest, APromptReachesAPipeBeforeTheProgramWaits) {
  testing_support::TempDir dir;
  WriteImage(dir, "echo_rom");
  const std::string script = std::string("coproc SIM { ") + VORNSIM_PATH +
                             " --acia '$8004' echo_rom.s19; }\n"
                             "read -r -t 10 -n 5 -u ${SIM[0]} prompt\n"
                             "printf 'ok' >&${SIM[1]}\n"
                             "read -r -t 10 -n 2 -u ${SIM[0]} answer\n"
                             "printf '%s|%s' \"$prompt\" \"$answer\"\n"
                             "kill $SIM_PID\n";
  const SimResult result = vornsim_testing::RunCapturing("/bin/bash", {"-c", script}, dir.Path());
  EXPECT_EQ(result.out, "ECHO>|OK");
}

TEST(MachinesTest, TheTraceKeepsToItsRange) {
  testing_support::TempDir dir;
  WriteImage(dir, "rom_write", true);
  const SimResult result = RunVornsim({"--trace=$F003-$F005", "rom_write.s19"}, dir.Path());
  EXPECT_EQ(result.err,
            "F003  ldaa #$01    A=01 B=00 X=0000 SP=00FF CC=-----\n"
            "F005  staa $F00A   A=01 B=00 X=0000 SP=00FF CC=-----\n");
  EXPECT_EQ(result.status, 0);
}

// With --labels each trace line names the code label at or below it: from the source, or
// from the map vornasm writes (its lines by address; data and equ names are no places).
TEST(MachinesTest, TheTraceNamesTheLabels) {
  const std::string source =
      "\torg\t$F000\nreset\tlds\t#$00FF\n\tbsr\tsub\n\tsei\n\twai\nsub\tnop\n\trts\nn\tequ\t$"
      "F001\n\tend\n";
  const std::string trace =
      "F000  lds  #$00FF  A=00 B=00 X=0000 SP=00FF CC=-----  reset\n"
      "F003  bsr  $F007   A=00 B=00 X=0000 SP=00FD CC=-----  reset+3\n"
      "F007  nop          A=00 B=00 X=0000 SP=00FD CC=-----  sub\n"
      "F008  rts          A=00 B=00 X=0000 SP=00FF CC=-----  sub+1\n"
      "F005  sei          A=00 B=00 X=0000 SP=00FF CC=-----  reset+5\n"
      "F006  wai          A=00 B=00 X=0000 SP=00F8 CC=-----  reset+6\n";
  EXPECT_EQ(vornsim_testing::RunAssembly(source, {"--machine", "bare", "--trace", "--labels"}).err,
            trace);
  // The map as vornasm writes it (-m), for the image it writes.
  testing_support::TempDir dir;
  dir.Write("rom_write.asm", testing_support::ReadFile(kMachines / "rom_write.asm"));
  ASSERT_EQ(vornsim_testing::RunCapturing(VORNASM_PATH, {"-m", "rom_write.map", "rom_write.asm"},
                                          dir.Path())
                .status,
            0);
  const SimResult result =
      RunVornsim({"--trace=$F008-$FFFF", "--labels=rom_write.map", "rom_write.s19"}, dir.Path());
  EXPECT_EQ(result.err,
            "F008  sei          A=01 B=00 X=0000 SP=00FF CC=-----  reset+8\n"
            "F009  wai          A=01 B=00 X=0000 SP=00F8 CC=-----  reset+9\n");
}

// An image with its start address 0 or none, alone, runs on the bare machine from the reset
// vector; one with a start address runs from it; --start ADDR runs from anywhere. The image:
// a table at $F000 (no code: a run from there faults), then the code the vector names.
TEST(MachinesTest, WhereTheRunStarts) {
  const std::string source =
      "\torg\t$F000\n\tfcb\t$02,$03\nreset\tldaa\t#7\n\tsei\n\twai\n\torg\t$"
      "FFFE\n\tfdb\treset\n\tend\n";
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  ASSERT_TRUE(mcasm::Assemble(mcasm::SplitLines(source), *image, error)) << error.message;
  const std::string records = image_formats::WriteSRecords(*image, "table", 32);
  ASSERT_NE(records.find("S903F000"), std::string::npos)
      << "the first byte is the start vornasm writes";
  const std::string without = records.substr(0, records.find("S9"));
  testing_support::TempDir dir;
  dir.Write("given.s19", records);
  dir.Write("none.s19", without);
  dir.Write("zero.s19", without + "S9030000FC\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
    int status;
  } rows[] = {
      {{"none.s19", "--trace=$F002"}, "F002  ldaa #$07    A=07 B=00 X=0000 SP=FFFF CC=-----\n", 0},
      {{"zero.s19", "--trace=$F002"}, "F002  ldaa #$07    A=07 B=00 X=0000 SP=FFFF CC=-----\n", 0},
      {{"given.s19"}, "given.s19: run-time fault at $F000: undefined opcode $02\n", 2},
      {{"given.s19", "--start", "reset", "--trace=$F002"},
       "F002  ldaa #$07    A=07 B=00 X=0000 SP=FFFF CC=-----\n",
       0},
      {{"none.s19", "--start=$F001"},
       "none.s19: run-time fault at $F001: undefined opcode $03\n",
       2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.front());
    const SimResult result = RunVornsim(row.args, dir.Path());
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.status, row.status);
  }
}

TEST(MachinesTest, BadMachineOptionsExitWithStatus3) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } rows[] = {
      {{"--acia", "$FFFF", "p.s19"},
       "--acia needs STATUS or STATUS,DATA, the addresses of its registers, not \"$FFFF\""},
      {{"--acia", "$8000,$8000", "p.s19"},
       "--acia needs STATUS or STATUS,DATA, the addresses of its registers, not \"$8000,$8000\""},
      {{"--pia", "$FFFD", "p.s19"}, "--pia needs an address from $0000 to $FFFC, not \"$FFFD\""},
      {{"--rom", "$F000-$E000", "p.s19"},
       "--rom needs a range FIRST-LAST of addresses from $0000 to $FFFF, not \"$F000-$E000\""},
      {{"--dump", "x", "p.s19"},
       "--dump needs a range FIRST-LAST of addresses from $0000 to $FFFF, not \"x\""},
      {{"--start", "here", "p.s19"},
       "--start needs reset or an address from $0000 to $FFFF, not \"here\""},
      {{"--rom-writes=keep", "p.s19"}, "--rom-writes knows fault and ignore, not \"keep\""},
      {{"--input-end=wait", "p.s19"}, "--input-end knows stop and hold, not \"wait\""},
      {{"--trace=$F000-", "p.s19"},
       "--trace=FIRST-LAST needs a range of addresses from $0000 to $FFFF, not \"$F000-\""},
      {{"--acia", "$8004", "--pia", "$8004", "p.s19"},
       "the PIA's registers overlap another device"},
      {{"--pia-serial", "9600", "p.s19"},
       "--pia-serial needs --pia ADDR, the PIA whose lines it uses"},
      {{"--pia-serial", "20", "p.s19"},
       "--pia-serial needs BAUD or BAUD,RX,TX (50 to 115200; lines a0 to b7), not \"20\""},
      {{"--pia-serial", "9600,a8,b0", "p.s19"},
       "--pia-serial needs BAUD or BAUD,RX,TX (50 to 115200; lines a0 to b7), not \"9600,a8,b0\""},
      // The devices' own messages, through the walk of the device list.
      {{"--machine"}, "--machine needs a machine: bare, acia or acia=ADDR"},
      {{"--machine=pia", "p.s19"}, "--machine knows bare and acia, not \"pia\""},
      {{"--machine", "acia=$FFFF", "p.s19"},
       "--machine acia=ADDR needs an address from $0000 to $FFFE, not \"$FFFF\""},
      {{"--acia"}, "--acia needs an address"},
      {{"--pia"}, "--pia needs an address from $0000 to $FFFC, not \"\""},
      {{"--pia-serial"}, "--pia-serial needs a baud rate"},
      {{"--rom-writes", "ignore", "p.s19"}, "unknown option --rom-writes"},
      // --machine acia keeps the layout --acia gave: the data register at $C002 meets the PIA.
      {{"--acia=$C000,$C002", "--machine", "acia", "--pia", "$C001", "p.s19"},
       "the PIA's registers overlap another device"},
      {{"--acia", "$8004", "--rom", "$8000-$80FF", "p.s19"},
       "a --rom range overlaps a device or another range"},
      {{"--acia", "$8004", "--input", "none.txt", "p.s19"}, nullptr},
  };
  testing_support::TempDir dir;
  dir.Write("p.s19", "S9030000FC\n");
  for (const auto& row : rows) {
    const SimResult result = RunVornsim(row.args, dir.Path());
    if (row.err != nullptr) {
      EXPECT_EQ(result.err, "vornsim: " + std::string(row.err) + "\nTry 'vornsim --help'.\n");
    } else {
      EXPECT_EQ(result.err, "vornsim: cannot read none.txt: No such file or directory\n");
    }
    EXPECT_EQ(result.status, 3);
  }
}

// The help's part on the devices is made from the device list: it names each device's options
// in their places, filled to the width of the rest.
TEST(MachinesTest, TheHelpDescribesEachDeviceFromItsRegistration) {
  const std::string help = vornsim::UsageText();
  const std::size_t from = help.find("The bare machine");
  const std::size_t to = help.find("  --start reset|ADDR\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(
      help.substr(from, to - from),
      "The bare machine (no built-in services, swi through its vector, no stack guards) runs\n"
      "with --machine, --acia, --pia, --rom or --start reset, with several images, and with\n"
      "an image whose start address is absent or 0:\n"
      "  --machine bare | acia[=ADDR]\n"
      "                 the bare machine; acia: with an MC6850 ACIA at ADDR (default $8004)\n"
      "  --acia STATUS[,DATA]\n"
      "                 an MC6850 ACIA, its status/control register at STATUS and its data\n"
      "                 register at DATA (default STATUS+1): it sends to standard output and\n"
      "                 receives standard input or --input\n"
      "  --pia ADDR     an MC6821 PIA at ADDR to ADDR+3: side A receives the input, a byte\n"
      "                 a CA1 strobe; each write of side B goes to standard output\n"
      "  --pia-serial BAUD[,RX,TX]\n"
      "                 the PIA's terminal is bit-banged serial at BAUD (1 MHz clock; 8 data\n"
      "                 bits, 1 stop bit): RX (default a0) is the line the program samples,\n"
      "                 TX (default b0) the line it drives\n"
      "  --input FILE   what the ACIA (else the PIA) receives, instead of standard input; a\n"
      "                 terminal on standard input is put in raw mode for the run\n"
      "  --input-end=stop|hold\n"
      "                 stop (default): a program that keeps polling for input after its end\n"
      "                 ends with status 0; hold: it polls on\n"
      "  --rom FIRST-LAST\n"
      "                 memory from FIRST to LAST is read-only: a write is a fault\n"
      "  --rom-writes=fault|ignore\n"
      "                 ignore: a write into ROM changes nothing and the run goes on\n");
}

// Every option a device registers reaches that device: none is taken by one of vornsim's own
// options or another device's first, and each is in --help.
TEST(MachinesTest, EachDeviceOptionReachesItsDevice) {
  const std::string help = vornsim::UsageText();
  for (const mc6800::DeviceKind* kind : vornsim::DeviceKinds()) {
    for (const mc6800::DeviceOption& option : kind->options) {
      SCOPED_TRACE(option.name);
      EXPECT_NE(help.find("  " + std::string(option.name)), std::string::npos);
      // A value no device takes: the device's own refusal, not vornsim's.
      const std::string arg = std::string(option.name) + "=@";
      const char* argv[] = {"vornsim", arg.c_str(), "p.s19"};
      vornsim::Options options;
      const std::string wrong = vornsim::ReadOptions(3, argv, options);
      EXPECT_TRUE(wrong.starts_with(std::string(option.name) + " ")) << wrong;
    }
  }
}

// vornc's machine guards its stack against coming down into the program; a program that
// keeps its stack below its code (a ROM's, in RAM) calls as it likes.
TEST(MachinesTest, AStackBelowTheCodeIsNoOverflow) {
  const SimResult result = vornsim_testing::RunAssembly(
      "\torg\t$F000\n\tlds\t#$00FF\n\tjsr\tsub\n\tldx\t#7\n\tint\t$24\n\tint\t$"
      "38\nsub\trts\n\tend\n");
  EXPECT_EQ(result.out, "7\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// A program in wai with interrupts enabled: an ACIA with input, whose interrupt is off, will
// never raise one (the wait is given up after 10^9 cycles); one whose input has ended has
// ended the run.
TEST(MachinesTest, AWaitForAnInterruptThatWillNotComeEnds) {
  const std::string source = "\tcli\n\twai\n\tend\n";
  const SimResult waiting =
      vornsim_testing::RunAssembly(source, {"--acia", "$8004", "--input", "prog.asm"});
  EXPECT_EQ(waiting.err,
            "prog.asm:2: run-time fault at $0101: wai waits for an interrupt with interrupts "
            "enabled, and nothing will "
            "raise one\n    \twai\n");
  EXPECT_EQ(waiting.status, 2);
  const SimResult ended =
      vornsim_testing::RunAssembly(source, {"--acia", "$8004", "--input", "/dev/null"});
  EXPECT_EQ(ended.err, "");
  EXPECT_EQ(ended.status, 0);
}

// Reads from the terminal's master side until text has come or a second has passed.
std::string ReadUntil(int master, const std::string& text) {
  std::string seen;
  while (seen.find(text) == std::string::npos) {
    struct pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    char block[256];
    const ssize_t got = read(master, block, sizeof block);
    if (got <= 0) break;
    seen.append(block, static_cast<std::size_t>(got));
  }
  return seen;
}

// vornsim on a terminal: raw mode (keys one by one, no echo by the terminal, CR as it is)
// while it runs, the terminal's mode restored after ^C ends it (for a program that polls and
// for one that waits in wai for the interrupt of each key) or after the program ends.
TEST(MachinesTest, ATerminalIsRawWhileTheRunLastsAndRestoredAfterASignalOrTheEnd) {
  const struct {
    const char* image;
    const char* greeting;
    const char* echoed;
    bool ends;  // after the CR, by itself; else ^C ends it
  } rows[] = {{"echo_rom", "ECHO>", "HI\r", false},
              {"irq_echo", "", "hi\r", false},
              {"echo_line", "", "hi\r", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.image);
    testing_support::TempDir dir;
    WriteImage(dir, row.image, true);
    const std::string image = std::string(row.image) + ".s19";
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      execl(VORNSIM_PATH, VORNSIM_PATH, "--acia", "$8004", image.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_NE(ReadUntil(master, row.greeting).find(row.greeting), std::string::npos);
    struct termios mode {};
    // The mode changes when vornsim has started: wait for it where nothing greets.
    for (int tries = 0; tries < 500; ++tries) {
      ASSERT_EQ(tcgetattr(master, &mode), 0);
      if ((mode.c_lflag & ICANON) == 0) break;
      usleep(10000);
    }
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u) << "raw while it runs";
    EXPECT_NE(mode.c_lflag & ISIG, 0u) << "^C still ends it";
    ASSERT_EQ(write(master, "hi\r", 3), 3);
    EXPECT_NE(ReadUntil(master, row.echoed).find(row.echoed), std::string::npos)
        << "each key at once, CR as it is";
    if (!row.ends) {
      ASSERT_EQ(write(master, "\x03", 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (row.ends) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    }
    ASSERT_EQ(tcgetattr(master, &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "restored";
    close(master);
  }
}

}  // namespace
