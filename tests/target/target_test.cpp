// The target monitor, target/monitor.asm, on the simulated bare MC6800: each program is
// assembled behind the program by vornasm and run by `vornsim --machine acia`, and what the
// emulated ACIA transmits must be what vornsim's own services print, each line end LF as CR LF.
// The programs: every example, every golden program that runs to its end, and small programs
// for the edge values of the number conversion and the texts. Then the monitor's messages and
// settings, the installed monitor of --monitor, and crasm's assembly of the monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asm/image.h"
#include "image_formats/image_formats.h"
#include "run_vornasm.h"
#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BasicFilesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using vornsim_testing::RunVornsim;
using vornsim_testing::SimResult;

const fs::path kMonitor = fs::path(PROJECT_SOURCE_DIR) / "target" / "monitor.asm";

// What vornsim's services print, as the monitor sends it: each LF as CR LF.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// The monitor's text with one setting changed; the setting's line must be there as written.
std::string MonitorWith(const std::string& line, const std::string& replacement) {
  std::string text = ReadFile(kMonitor);
  std::size_t at = text.find("\n" + line + "\n");
  EXPECT_NE(at, std::string::npos) << "no line \"" << line << "\" in the monitor";
  if (at != std::string::npos) text.replace(at + 1, line.size(), replacement);
  return text;
}

// One program run both ways: on vornc's machine with the built-in services, and as an image
// with the monitor on the bare processor with the ACIA.
struct BothRuns {
  SimResult builtin;
  SimResult machine;
  int assembled = -1;  // vornasm's exit status
  std::string assembler_messages;
};

BothRuns RunBoth(const std::string& asm_text, const std::string& monitor_text = ReadFile(kMonitor),
                 const std::vector<std::string>& machine_options = {}) {
  TempDir dir;
  dir.Write("prog.asm", asm_text);
  dir.Write("monitor.asm", monitor_text);
  BothRuns runs;
  runs.builtin = RunVornsim({"prog.asm"}, dir.Path());
  vornasm_testing::ToolRun assembled =
      vornasm_testing::RunVornasm({"prog.asm", "monitor.asm", "-o", "prog.s19"}, dir.Path());
  runs.assembled = assembled.status;
  runs.assembler_messages = assembled.err;
  std::vector<std::string> args = {"--machine", "acia"};
  args.insert(args.end(), machine_options.begin(), machine_options.end());
  args.emplace_back("prog.s19");
  runs.machine = RunVornsim(args, dir.Path());
  return runs;
}

// The compiled text of a VORN BASIC source; the compile must finish.
std::string Compiled(const std::string& source) {
  std::string asm_text;
  EXPECT_TRUE(vornsim_testing::Compile(source, asm_text)) << source;
  return asm_text;
}

// Golden programs that do not run to their end under vornsim, and why; the bare processor
// would go on where vornsim stops, so there is nothing to compare.
struct Unended {
  const char* file;
  const char* why;
};

constexpr Unended kUnended[] = {
    {"everything.bas", "runs into a declaration's data"},
    {"leftovers.bas", "does not assemble (goto to a label behind the line)"},
    {"stops.bas", "its compile stops at an undeclared variable"},
};

bool IsUnended(const fs::path& file) {
  return std::any_of(std::begin(kUnended), std::end(kUnended),
                     [&](const Unended& unended) { return file.filename() == unended.file; });
}

void ExpectSameOutput(const BothRuns& runs) {
  ASSERT_EQ(runs.builtin.status, 0) << runs.builtin.err;
  ASSERT_EQ(runs.assembled, 0) << runs.assembler_messages;
  EXPECT_EQ(runs.machine.status, 0) << runs.machine.err;
  EXPECT_EQ(runs.machine.out, WithCrLf(runs.builtin.out));
  EXPECT_EQ(runs.machine.err, "");
}

TEST(TargetTest, EveryExampleAndGoldenProgramPrintsAsWithTheBuiltInServices) {
  std::vector<fs::path> sources = BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "examples");
  ASSERT_FALSE(sources.empty());
  for (const fs::path& golden : BasicFilesIn(fs::path(TEST_SOURCE_DIR) / "golden")) {
    if (!IsUnended(golden)) sources.push_back(golden);
  }
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.string());
    ExpectSameOutput(RunBoth(Compiled(ReadFile(source))));
  }
}

TEST(TargetTest, GoldenProgramsLeftOutDoNotRunToTheirEnd) {
  for (const Unended& unended : kUnended) {
    SCOPED_TRACE(unended.file);
    std::string source = ReadFile(fs::path(TEST_SOURCE_DIR) / "golden" / unended.file);
    ASSERT_FALSE(source.empty());
    std::string asm_text;
    vornsim_testing::Compile(source, asm_text);
    EXPECT_NE(vornsim_testing::RunAssembly(asm_text).status, 0) << unended.why;
  }
}

// A literal operand of VORN BASIC: it begins with 0, and a negative one is a difference.
std::string Literal(int value) {
  return value < 0 ? "0-0" + std::to_string(-value) : "0" + std::to_string(value);
}

TEST(TargetTest, EdgeValuesOfWordsAndBytesPrintAsWithTheBuiltInServices) {
  for (int word : {-32768, -29999, -1, 0, 1, 9, 10, 99, 100, 999, 1000, 10000, 32767}) {
    SCOPED_TRACE("word " + std::to_string(word));
    BothRuns runs = RunBoth(Compiled("defint w;\nlet w=" + Literal(word) + ";\nprint w;\nend\n"));
    ExpectSameOutput(runs);
    EXPECT_EQ(runs.builtin.out, std::to_string(word) + "\n");
  }
  // A defchar's byte stands where the declaration does: the program jumps over it.
  for (int byte : {-128, -99, -1, 0, 127}) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    BothRuns runs = RunBoth(Compiled("goto start;\ndefchar c;\nstart:\nlet.b c=" + Literal(byte) +
                                     ";\nprint.b c;\nend\n"));
    ExpectSameOutput(runs);
    EXPECT_EQ(runs.builtin.out, std::to_string(byte) + "\n");
  }
}

TEST(TargetTest, AnEmptyTextIsALineEndAlone) {
  BothRuns runs = RunBoth(Compiled("print \"\";\nprint \"after\";\nend\n"));
  ExpectSameOutput(runs);
  EXPECT_EQ(runs.machine.out, "\r\nafter\r\n");
}

// A text of 255 characters, every byte from 1 to 255 once: each passes the monitor and the
// ACIA unchanged (the LF and CR among them too), and the line end follows.
TEST(TargetTest, ATextOfEveryByteFrom1To255PassesUnchanged) {
  std::string asm_text = "\tldx\t#text\n\tint\t$23\n\tint\t$38\ntext";
  std::string bytes;
  for (int byte = 1; byte <= 255; ++byte) {
    asm_text += (byte % 16 == 1 ? "\n\tfcb\t" : ",") + std::to_string(byte);
    bytes += static_cast<char>(byte);
  }
  asm_text += "\n\tfcb\t0\n\tend\n";
  BothRuns runs = RunBoth(asm_text);
  ASSERT_EQ(runs.builtin.status, 0) << runs.builtin.err;
  ASSERT_EQ(runs.assembled, 0) << runs.assembler_messages;
  EXPECT_EQ(runs.builtin.out, bytes + "\n");
  EXPECT_EQ(runs.machine.status, 0) << runs.machine.err;
  EXPECT_EQ(runs.machine.out, bytes + "\r\n");
}

// Registers that a service must give back as it found them, stored where the program can
// show them after each service.
TEST(TargetTest, TheServicesKeepTheProgramsRegisters) {
  std::string asm_text =
      "\tldaa\t#$5A\n\tldab\t#$A5\n\tldx\t#text\n"
      "\tint\t$23\n\tstaa\tsaved\n\tstab\tsaved+1\n\tstx\tsaved+2\n"
      "\tint\t$24\n\tint\t$25\n"
      "\tldaa\tsaved\n\tint\t$25\n\tldaa\tsaved+1\n\tint\t$25\n\tldx\tsaved+2\n\tint\t$24\n"
      "\tint\t$38\n"
      "text\tfcc\t'KEPT'\n\tfcb\t0\nsaved\trmb\t4\n\tend\n";
  BothRuns runs = RunBoth(asm_text);
  ExpectSameOutput(runs);
  EXPECT_NE(runs.builtin.out.find("\n90\n90\n-91\n"), std::string::npos) << runs.builtin.out;
}

// The service byte as the last byte of a page: stepping the saved PC over it carries into the
// high byte.
TEST(TargetTest, AServiceByteAtTheEndOfAPageIsSteppedOver) {
  std::string asm_text =
      "\tldx\t#0-0100\n\tjmp\tthere\n\torg\t$01FE\nthere\tint\t$24\n\tldaa\t#07\n\tint\t$"
      "25\n\tint\t$38\n\tend\n";
  BothRuns runs = RunBoth(asm_text);
  ExpectSameOutput(runs);
  EXPECT_EQ(runs.builtin.out, "-100\n7\n");
}

// vornsim's fault for an unknown service names the swi's address and the number; the monitor
// sends the same message, then ends as for $38. The swi stands where the address and the
// number are all letters.
TEST(TargetTest, AnUnknownServiceIsTheMessageVornsimGivesThenTheEnd) {
  std::string asm_text = "\tjmp\tfar\n\torg\t$ABCD\nfar\tint\t$FA\n\tint\t$38\n\tend\n";
  BothRuns runs = RunBoth(asm_text);
  ASSERT_EQ(runs.builtin.status, 2);
  std::string message = "run-time fault at $ABCD: unknown service $FA";
  EXPECT_NE(runs.builtin.err.find(": " + message + "\n"), std::string::npos) << runs.builtin.err;
  ASSERT_EQ(runs.assembled, 0) << runs.assembler_messages;
  EXPECT_EQ(runs.machine.status, 0) << runs.machine.err;
  EXPECT_EQ(runs.machine.out, message + "\r\n");
}

TEST(TargetTest, WithTheLfSettingTheOutputIsVornsimsByteForByte) {
  std::string lf_monitor = MonitorWith("EOLCR\tequ\t$0D", "EOLCR\tequ\t0");
  for (const fs::path& example : BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "examples")) {
    SCOPED_TRACE(example.string());
    BothRuns runs = RunBoth(Compiled(ReadFile(example)), lf_monitor);
    ASSERT_EQ(runs.assembled, 0) << runs.assembler_messages;
    EXPECT_EQ(runs.machine.status, 0) << runs.machine.err;
    EXPECT_EQ(runs.machine.out, runs.builtin.out);
  }
}

// With WARM set, the end jumps to the ROM monitor's warm start: vornsim ends there when told
// the address, and without it finds execution outside the image.
TEST(TargetTest, WithAWarmStartTheEndJumpsThere) {
  std::string asm_text = Compiled("print \"bye\";\nend\n");
  std::string warm_monitor = MonitorWith("WARM\tequ\t0", "WARM\tequ\t$E0D0");
  BothRuns runs = RunBoth(asm_text, warm_monitor, {"--warm-start", "$E0D0"});
  ExpectSameOutput(runs);
  runs = RunBoth(asm_text, warm_monitor);
  EXPECT_EQ(runs.machine.status, 2);
  EXPECT_NE(runs.machine.err.find("run-time fault at $E0D0: execution reached $E0D0"),
            std::string::npos)
      << runs.machine.err;
  EXPECT_EQ(runs.machine.out, "bye\r\n");
}

// The ACIA somewhere else: the monitor's setting and vornsim's address agree.
TEST(TargetTest, TheAciaAddressIsASetting) {
  std::string moved_monitor = MonitorWith("ACIA\tequ\t$8004", "ACIA\tequ\t$F000");
  ExpectSameOutput(
      RunBoth(Compiled("print \"moved\";\nend\n"), moved_monitor, {"--machine", "acia=$F000"}));
}

// The settings disagree: the monitor polls an address where no device is, until the step
// limit; vornsim says once which address that is.
TEST(TargetTest, PollingWhereNoDeviceIsIsSaidOnce) {
  TempDir dir;
  dir.Write("prog.asm", Compiled("print \"lost\";\nend\n"));
  dir.Write("monitor.asm", MonitorWith("ACIA\tequ\t$8004", "ACIA\tequ\t$F000"));
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"prog.asm", "monitor.asm", "-o", "prog.s19"}, dir.Path()).status,
      0);
  SimResult run = RunVornsim({"--machine", "acia", "--max-steps", "5000", "prog.s19"}, dir.Path());
  EXPECT_EQ(run.status, 2);
  const std::string note =
      "prog.s19: note: the program kept reading $F000, where neither the program nor a device is "
      "(the ACIA is "
      "where --machine acia=ADDR or --acia STATUS puts it; the monitor's ACIA setting must "
      "agree)\n";
  EXPECT_TRUE(run.err.ends_with("more than 5000 instructions (see --max-steps)\n" + note))
      << run.err;
}

// The monitor at an org of its own, as in a ROM, and with its SWI vector in RAM: a stand-in for
// a ROM monitor holds the processor's vector and jumps through the RAM cell.
TEST(TargetTest, TheMonitorRunsAtItsOwnOrgAndThroughARamVector) {
  std::string asm_text =
      Compiled(ReadFile(fs::path(PROJECT_SOURCE_DIR) / "examples" / "arith.bas"));
  ExpectSameOutput(RunBoth(asm_text, MonitorWith("*\torg\t$E000", "\torg\t$E000")));
  TempDir dir;
  dir.Write("prog.asm", asm_text);
  dir.Write("monitor.asm", MonitorWith("SWIVEC\tequ\t$FFFA", "SWIVEC\tequ\t$A012"));
  dir.Write("rom.asm",
            "\torg\t$F000\nromswi\tldx\t$A012\n\tjmp\t0,x\n\torg\t$FFFA\n\tfdb\tromswi\n\tend\n");
  vornasm_testing::ToolRun assembled = vornasm_testing::RunVornasm(
      {"prog.asm", "monitor.asm", "rom.asm", "-o", "prog.s19"}, dir.Path());
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  SimResult machine = RunVornsim({"--machine", "acia", "prog.s19"}, dir.Path());
  EXPECT_EQ(machine.status, 0) << machine.err;
  EXPECT_EQ(machine.out, WithCrLf(RunVornsim({"prog.asm"}, dir.Path()).out));
}

// vornsim's options for the bare machine refuse what they cannot take, as a bad command line.
TEST(TargetTest, TheMachineOptionsRefuseWhatTheyCannotTake) {
  struct Refusal {
    std::vector<std::string> args;
    const char* message;
  };
  const Refusal refusals[] = {
      {{"--machine", "pia", "prog.s19"}, "vornsim: --machine knows bare and acia, not \"pia\"\n"},
      {{"--machine=acia=$FFFF", "prog.s19"},
       "vornsim: --machine acia=ADDR needs an address from $0000 to $FFFE, not \"$FFFF\"\n"},
      {{"--machine", "acia=", "prog.s19"},
       "vornsim: --machine acia=ADDR needs an address from $0000 to $FFFE, not \"\"\n"},
      {{"prog.s19", "--machine"}, "vornsim: --machine needs a machine: bare, acia or acia=ADDR\n"},
      {{"--warm-start=$10000", "prog.s19"},
       "vornsim: --warm-start needs an address from $0000 to $FFFF, not \"$10000\"\n"},
  };
  TempDir dir;
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    SimResult run = RunVornsim(refusal.args, dir.Path());
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, std::string(refusal.message) + "Try 'vornsim --help'.\n");
  }
}

// An image and a machine that do not go together are said to be so, with what to do, instead of
// a fault far from the cause (the stack meeting the monitor, int going to $0000): the monitor's
// image is refused without --machine acia, and an int on the bare machine with no SWI vector
// is the fault.
TEST(TargetTest, AnImageOnTheWrongMachineIsRefusedWithWhatToDo) {
  TempDir dir;
  dir.Write("prog.asm", Compiled("print \"HI\";\nend\n"));
  ASSERT_EQ(vornasm_testing::RunVornasm({"--monitor", "prog.asm", "-o", "monitor.s19"}, dir.Path())
                .status,
            0);
  ASSERT_EQ(vornasm_testing::RunVornasm({"prog.asm", "-o", "plain.s19"}, dir.Path()).status, 0);
  const struct {
    std::vector<std::string> args;
    const char* message;
  } refusals[] = {
      {{"monitor.s19"},
       "vornsim: monitor.s19: this image sets the SWI vector at $FFFA, as the target monitor does: "
       "run it with "
       "--machine acia\n"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    SimResult run = RunVornsim(refusal.args, dir.Path());
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, std::string(refusal.message) + "Try 'vornsim --help'.\n");
    EXPECT_EQ(run.out, "");
  }
  SimResult bare = RunVornsim({"--machine", "acia", "plain.s19"}, dir.Path());
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find(": swi with no SWI vector at $FFFA: the services of the bare machine "
                          "come from the target "
                          "monitor, which vornasm --monitor assembles behind the program\n"),
            std::string::npos)
      << bare.err;
}

// Standard output that refuses the ACIA's bytes is a failure of the run, not its end.
TEST(TargetTest, AnOutputThatRefusesTheBytesIsStatus2) {
  TempDir dir;
  dir.Write("prog.asm", Compiled("print \"lost\";\nend\n"));
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"--monitor", "prog.asm", "-o", "prog.s19"}, dir.Path()).status,
      0);
  vornasm_testing::ToolRun run = vornasm_testing::RunTool(
      "/bin/sh", {"-c", std::string("'") + VORNSIM_PATH + "' --machine acia prog.s19 >/dev/full"},
      dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "vornsim: prog.s19: cannot write to standard output\n");
}

// The figures of docs/TARGET.md: the cycles of a service are those of a run with it less
// those of the same run without it. The documented figures hold 7 cycles for a service byte
// at the end of a page, which these are not.
TEST(TargetTest, TheServicesTakeTheCyclesTheGuideGives) {
  struct Cost {
    const char* what;
    std::string load;  // the instructions before the service
    const char* service;
    int cycles;
  };
  std::string text_255 = "\tldx\t#text\n";
  const Cost costs[] = {
      {"the longest word", "\tldx\t#0-29999\n", "$24", 1544 - 7},
      {"the largest word", "\tldx\t#32767\n", "$24", 1216 - 7},
      {"the word 0", "\tldx\t#0\n", "$24", 682 - 7},
      {"the longest byte", "\tldaa\t#0-99\n", "$25", 988 - 7},
      {"the byte -128", "\tldaa\t#0-128\n", "$25", 859 - 7},
      {"a text of 255 characters", text_255, "$23", 181 + 54 * 255 - 7},
      {"an empty text", "\tldx\t#text+255\n", "$23", 181 - 7},
  };
  std::string text = "text";
  for (int i = 0; i < 255; ++i) text += i % 32 == 0 ? "\n\tfcb\t'x'" : ",'x'";
  text += "\n\tfcb\t0\n\tend\n";
  auto cycles = [&](const std::string& program) {
    TempDir dir;
    dir.Write("prog.asm", program);
    EXPECT_EQ(
        vornasm_testing::RunVornasm({"prog.asm", kMonitor.string(), "-o", "prog.s19"}, dir.Path())
            .status,
        0);
    SimResult run = RunVornsim({"--machine", "acia", "--stats", "prog.s19"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::size_t at = run.err.find("cycles: ");
    return at == std::string::npos ? -1 : std::atoi(run.err.c_str() + at + 8);
  };
  for (const Cost& cost : costs) {
    SCOPED_TRACE(cost.what);
    int with = cycles(cost.load + "\tint\t" + cost.service + "\n\tint\t$38\n" + text);
    int without = cycles(cost.load + "\tint\t$38\n" + text);
    EXPECT_EQ(with - without, cost.cycles);
  }
}

TEST(TargetTest, DashDashMonitorAssemblesTheInstalledMonitorBehindTheProgram) {
  TempDir dir;
  dir.Write("prog.asm",
            Compiled(ReadFile(fs::path(PROJECT_SOURCE_DIR) / "examples" / "hello.bas")));
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"--monitor", "prog.asm", "-o", "found.s19"}, dir.Path()).status,
      0);
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"prog.asm", kMonitor.string(), "-o", "named.s19"}, dir.Path())
          .status,
      0);
  EXPECT_EQ(ReadFile(dir.Path() / "found.s19"), ReadFile(dir.Path() / "named.s19"));
  SimResult run = RunVornsim({"--machine", "acia", "found.s19"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("HELLO, WORLD\r\n1\r\n")) << run.out;
}

// The monitor stays small and off the program's scratch cells and the direct page.
TEST(TargetTest, TheMonitorIsUnder512BytesAndLeavesTheDirectPageAlone) {
  TempDir dir;
  dir.Write("empty.asm", "\tend\n");
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"empty.asm", kMonitor.string(), "-o", "monitor.s19"}, dir.Path())
          .status,
      0);
  auto image = std::make_unique<mcasm::Image>();
  ASSERT_EQ(image_formats::ReadImage(ReadFile(dir.Path() / "monitor.s19"),
                                     image_formats::Format::kSRecords, 0, *image),
            "");
  std::size_t below_vector = 0;
  for (std::uint32_t address = 0; address < 0xFFFA; ++address)
    below_vector += image->written[address] ? 1 : 0;
  EXPECT_LT(below_vector, 512u);
  EXPECT_TRUE(image->written[0xFFFA] && image->written[0xFFFB]);
  EXPECT_EQ(image->start, 0x0100);
  for (std::uint32_t address = 0; address < 0x100; ++address)
    EXPECT_FALSE(image->written[address]) << address;
}

// The fenced blocks of a part of docs/TARGET.md, from the heading that begins with `from` to
// the next heading of the same level or above, each block with its section's heading.
struct GuideBlock {
  std::string heading;
  std::string text;
};

std::vector<GuideBlock> GuideBlocks(const std::string& from) {
  std::vector<GuideBlock> blocks;
  std::string guide = ReadFile(fs::path(PROJECT_SOURCE_DIR) / "docs" / "TARGET.md");
  std::size_t level = from.find(' ');
  bool inside = false;
  bool in_block = false;
  std::string heading;
  std::size_t pos = 0;
  while (pos < guide.size()) {
    std::size_t end = guide.find('\n', pos);
    if (end == std::string::npos) end = guide.size();
    std::string line = guide.substr(pos, end - pos);
    pos = end + 1;
    if (in_block) {
      if (line == "```") {
        in_block = false;
      } else {
        blocks.back().text += line + "\n";
      }
    } else if (line.starts_with("#")) {
      std::size_t this_level = line.find(' ');
      if (line.starts_with(from)) {
        inside = true;
      } else if (inside && this_level <= level) {
        inside = false;
      }
      heading = line;
    } else if (inside && line.starts_with("```")) {
      in_block = true;
      blocks.push_back({heading, ""});
    }
  }
  return blocks;
}

// The putchar routines of the guide: the bundled one is the monitor's, line for line, and each
// one for other hardware, with its settings and its set-up, assembles in its place.
TEST(TargetTest, ThePutcharRoutinesOfTheGuideAssembleInTheMonitor) {
  std::vector<GuideBlock> blocks = GuideBlocks("## Other hardware");
  ASSERT_GE(blocks.size(), 4u);
  std::string monitor = ReadFile(kMonitor);
  std::size_t first = monitor.find("putchar\tpshb\n");
  std::size_t last = monitor.find("\tpulb\n\trts\n", first);
  ASSERT_NE(last, std::string::npos);
  last += std::string("\tpulb\n\trts\n").size();
  // The bundled routine, without the comments the guide leaves out.
  EXPECT_EQ(blocks.front().heading, "## Other hardware: writing `putchar`");
  EXPECT_EQ(blocks.front().text, monitor.substr(first, last - first));
  std::vector<GuideBlock> others(blocks.begin() + 1, blocks.end());
  for (std::size_t i = 0; i < others.size();) {
    std::string heading = others[i].heading;
    std::string replacement;
    for (; i < others.size() && others[i].heading == heading; ++i) replacement += others[i].text;
    SCOPED_TRACE(heading);
    TempDir dir;
    dir.Write("empty.asm", "\tend\n");
    dir.Write("monitor.asm", monitor.substr(0, first) + replacement + monitor.substr(last));
    vornasm_testing::ToolRun run =
        vornasm_testing::RunVornasm({"empty.asm", "monitor.asm", "-o", "m.s19"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// The monitor in plain Motorola syntax, as --motorola writes it, assembles to the same image.
TEST(TargetTest, TheMotorolaExportOfTheMonitorAssemblesToTheSameImage) {
  TempDir dir;
  ASSERT_EQ(
      vornasm_testing::RunVornasm({kMonitor.string(), "-o", "monitor.s19"}, dir.Path()).status, 0);
  ASSERT_EQ(
      vornasm_testing::RunVornasm({"--motorola", kMonitor.string(), "-o", "plain.asm"}, dir.Path())
          .status,
      0);
  vornasm_testing::ToolRun again =
      vornasm_testing::RunVornasm({"plain.asm", "-o", "plain.s19"}, dir.Path());
  ASSERT_EQ(again.status, 0) << again.err;
  auto original = std::make_unique<mcasm::Image>();
  auto exported = std::make_unique<mcasm::Image>();
  ASSERT_EQ(image_formats::ReadImage(ReadFile(dir.Path() / "monitor.s19"),
                                     image_formats::Format::kSRecords, 0, *original),
            "");
  ASSERT_EQ(image_formats::ReadImage(ReadFile(dir.Path() / "plain.s19"),
                                     image_formats::Format::kSRecords, 0, *exported),
            "");
  EXPECT_EQ(original->written, exported->written);
  EXPECT_EQ(original->memory, exported->memory);
  EXPECT_EQ(original->start, exported->start);
}

// crasm, Debian's MC6800 assembler, assembles the monitor as vornasm exports it, alone and
// behind a compiled program, to the same bytes at the same addresses.
TEST(TargetTest, CrasmAssemblesTheMonitorToTheSameBytes) {
  fs::path crasm = vornasm_testing::FindOnPath("crasm");
  if (crasm.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << "crasm is not installed";
    GTEST_SKIP() << "crasm is not installed (apt-get install crasm; .ci/run installs it)";
  }
  TempDir dir;
  dir.Write("hello.asm",
            Compiled(ReadFile(fs::path(PROJECT_SOURCE_DIR) / "examples" / "hello.bas")));
  const std::vector<std::vector<std::string>> sources = {{kMonitor.string()},
                                                         {"hello.asm", kMonitor.string()}};
  for (const std::vector<std::string>& files : sources) {
    SCOPED_TRACE(files.front());
    std::vector<std::string> image_args = files;
    image_args.insert(image_args.end(), {"-o", "vornasm.s19"});
    ASSERT_EQ(vornasm_testing::RunVornasm(image_args, dir.Path()).status, 0);
    std::vector<std::string> export_args = {"--crasm"};
    export_args.insert(export_args.end(), files.begin(), files.end());
    export_args.insert(export_args.end(), {"-o", "crasm.asm"});
    vornasm_testing::ToolRun exported = vornasm_testing::RunVornasm(export_args, dir.Path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    vornasm_testing::ToolRun assembled =
        vornasm_testing::RunTool(crasm.string(), {"-o", "crasm.s19", "crasm.asm"}, dir.Path());
    ASSERT_EQ(assembled.status, 0) << assembled.out;
    auto ours = std::make_unique<mcasm::Image>();
    auto theirs = std::make_unique<mcasm::Image>();
    ASSERT_EQ(image_formats::ReadImage(ReadFile(dir.Path() / "vornasm.s19"),
                                       image_formats::Format::kSRecords, 0, *ours),
              "");
    ASSERT_EQ(image_formats::ReadImage(ReadFile(dir.Path() / "crasm.s19"),
                                       image_formats::Format::kSRecords, 0, *theirs),
              "");
    EXPECT_EQ(ours->written, theirs->written);
    for (std::uint32_t address = 0; address < 0x10000; ++address) {
      if (ours->written[address]) {
        EXPECT_EQ(ours->memory[address], theirs->memory[address]) << address;
      }
    }
  }
}

}  // namespace
