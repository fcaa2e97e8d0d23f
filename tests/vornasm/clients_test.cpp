// vornasm's images and exports judged by real clients: srecord's srec_cat must read every
// S-record and Intel HEX file without a warning and turn it into exactly vornasm's raw binary,
// srec_info must report the same address ranges and start address, and crasm, GNU as for the
// 68HC11 (with its ld) and vornasm itself must assemble the crasm, GNU as and Motorola exports
// to the same bytes at the same addresses. The programs: every example and every golden
// program that assembles, compiled by vornc, each example and benchmark program also optimized
// by vornopt (whose image holds the direct page, and whose location counter goes back after
// it), a hand-written program with every MC6800 instruction in every addressing mode, the
// programs in the Motorola conventions of tests/vornasm/motorola, one with the names GNU as
// reads otherwise, large generated programs whose forward branches reach to the end of their
// range, and the programs of vornsim's machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/instruction_set.h"
#include "asm/source_lines.h"
#include "branch_program.h"
#include "opt/optimizer.h"
#include "run_vornasm.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BasicFilesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using vornasm_testing::RunTool;
using vornasm_testing::RunVornasm;
using vornasm_testing::ToolRun;

// Golden programs whose compiled text cannot be assembled, and why.
struct Rejection {
  const char* file;
  const char* message;
};

constexpr Rejection kRejections[] = {
    // "goto" with nothing after it jumps to whatever the scan finds behind the line.
    {"leftovers.bas", "undefined label \"Lt\""},
    // The compile stops at an undeclared variable, so the text lacks the library and the end.
    {"stops.bas", "the program has no end directive"},
};

struct Program {
  std::string name;
  std::string text;  // the assembly text
};

// Assembles text in process; false with the first error's message.
bool AssembleText(const std::string& text, mcasm::Image& image, std::string& message) {
  std::vector<std::string_view> lines = mcasm::SplitLines(text);
  mcasm::AsmError error;
  if (mcasm::Assemble(lines, image, error)) return true;
  message = error.message;
  return false;
}

// The programs to judge; a golden program that does not assemble must be a known rejection.
std::vector<Program> Programs() {
  std::vector<Program> programs;
  std::vector<fs::path> sources = BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "examples");
  std::vector<fs::path> golden = BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "tests" / "golden");
  sources.insert(sources.end(), golden.begin(), golden.end());
  for (const fs::path& source : sources) {
    testing_support::RunResult compiled = testing_support::CompileSource(ReadFile(source));
    EXPECT_TRUE(compiled.output_exists) << source;
    auto image = std::make_unique<mcasm::Image>();
    std::string message;
    bool assembled = AssembleText(compiled.output, *image, message);
    const Rejection* rejection = nullptr;
    for (const Rejection& r : kRejections) {
      if (source.filename() == r.file) rejection = &r;
    }
    if (rejection != nullptr) {
      EXPECT_FALSE(assembled) << source << " was expected to be refused: " << rejection->message;
      EXPECT_NE(message.find(rejection->message), std::string::npos) << source << ": " << message;
      continue;
    }
    EXPECT_TRUE(assembled) << source << ": " << message;
    if (assembled) programs.push_back({source.filename().string(), compiled.output});
  }
  // The examples and the benchmark programs, optimized.
  std::vector<fs::path> optimizable = BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "examples");
  std::vector<fs::path> bench = BasicFilesIn(fs::path(PROJECT_SOURCE_DIR) / "bench" / "programs");
  optimizable.insert(optimizable.end(), bench.begin(), bench.end());
  for (const fs::path& source : optimizable) {
    testing_support::RunResult compiled = testing_support::CompileSource(ReadFile(source));
    vornopt::Optimized optimized;
    vornopt::Refusal refusal;
    EXPECT_TRUE(vornopt::Optimize(mcasm::SplitLines(compiled.output), {}, vornopt::Level::kO2,
                                  optimized, refusal))
        << source << ": " << refusal.reason;
    programs.push_back({source.filename().string() + " optimized", optimized.text});
  }
  programs.push_back({"every_opcode.asm", ReadFile(EVERY_OPCODE_PROGRAM)});
  // Programs written in the Motorola conventions.
  for (const char* name : {"echo.asm", "guess.asm", "table.asm"}) {
    programs.push_back({name, ReadFile(fs::path(MOTOROLA_PROGRAMS) / name)});
  }
  // Names that GNU as takes for registers (d, y, ix, its soft register r3), decimals with a
  // leading 0 (octal there), a difference of labels in two sections and branches between
  // sections.
  programs.push_back(
      {"register names",
       "\torg\t$0040\nd\trmb\t1\ny\trmb\t2\nr3\tfcb\t0100\n\torg\t$0200\n"
       "ix\tldaa\td\n\tstaa\ty\n\tldab\t#0100\n\tldx\t#r3\n\tbra\tiy\n"
       "\tfcb\tiy-ix\n\tbeq\t*+2\n\torg\t$0220\niy\tbne\tix\n\tjmp\tix\n\tend\tix\n"});
  // Large programs with forward branches at the end of their range, across labels and "*" in
  // the zero page: where an assembler's passes place a line differently, a branch breaks.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    programs.push_back({"forward branches " + std::to_string(seed),
                        vornasm_testing::ForwardBranchProgram(seed, 3000)});
  }
  // The programs vornsim's machines run: ROM, vectors, devices.
  std::vector<fs::path> machines;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "tests" / "vornsim" / "machines")) {
    if (entry.path().extension() == ".asm") machines.push_back(entry.path());
  }
  std::sort(machines.begin(), machines.end());
  for (const fs::path& machine : machines)
    programs.push_back({"machines/" + machine.filename().string(), ReadFile(machine)});
  return programs;
}

// What is missing of the tools (from their Debian packages), or an empty text.
std::string Missing(const std::vector<std::string>& tools) {
  std::string missing;
  for (const std::string& tool : tools) {
    if (vornasm_testing::FindOnPath(tool).empty()) missing += tool + " is not installed; ";
  }
  return missing.empty()
             ? ""
             : missing + "apt-get install srecord crasm binutils-m68hc1x (.ci/run installs them)";
}

fs::path Tool(const std::string& name) { return vornasm_testing::FindOnPath(name); }

// srec_info's description of the image: the start address and each range of written bytes.
std::string InfoOf(const mcasm::Image& image) {
  char line[64];
  std::snprintf(line, sizeof line, "Execution Start Address: %08X\n", image.start);
  std::string info = line;
  bool first = true;
  for (std::uint32_t address = 0; address < 0x10000;) {
    if (!image.written[address]) {
      ++address;
      continue;
    }
    std::uint32_t end = address;
    while (end + 1 < 0x10000 && image.written[end + 1]) ++end;
    std::snprintf(line, sizeof line, "%s%04X - %04X\n", first ? "Data:   " : "        ", address,
                  end);
    info += line;
    first = false;
    address = end + 1;
  }
  return info;
}

// srec_info's output from its start address line on.
std::string ReportedInfo(const std::string& out) {
  std::size_t at = out.find("Execution Start Address");
  return at == std::string::npos ? out : out.substr(at);
}

// The S-records of file through srec_cat, without what another assembler does not write
// (header, count, start), so that two files compare by their bytes and addresses alone.
std::string NormalizedData(const fs::path& srec_cat, const char* file, const fs::path& dir) {
  ToolRun normalized = RunTool(srec_cat.string(),
                               {file, "-o", "-", "-motorola", "-disable=header",
                                "-disable=exec-start-address", "-disable=data-count"},
                               dir);
  EXPECT_EQ(normalized.status, 0) << normalized.err;
  return normalized.out;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

TEST(ClientsTest, SrecordReadsEveryImageAsVornasmsBinaryWithItsRangesAndStart) {
  if (std::string missing = Missing({"srec_cat", "srec_info"}); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const fs::path srec_cat = Tool("srec_cat");
  const fs::path srec_info = Tool("srec_info");
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    dir.Write("prog.asm", program.text);
    for (const char* output : {"prog.s19", "prog.hex", "prog.bin"}) {
      ToolRun run = RunVornasm({"-o", output, "prog.asm"}, dir.Path());
      ASSERT_EQ(run.status, 0) << run.err;
    }
    auto image = std::make_unique<mcasm::Image>();
    std::string message;
    ASSERT_TRUE(AssembleText(program.text, *image, message)) << message;
    std::string low = Hex(mcasm::LowestWritten(*image));
    std::string binary = ReadFile(dir.Path() / "prog.bin");
    for (const std::string file : {"prog.s19", "prog.hex"}) {
      SCOPED_TRACE(file);
      std::vector<std::string> format;
      if (file.ends_with(".hex")) format.push_back("-intel");
      std::vector<std::string> args = {"("};
      args.push_back(file);
      args.insert(args.end(), format.begin(), format.end());
      args.insert(args.end(), {"-fill", "0xFF", "-over", file});
      args.insert(args.end(), format.begin(), format.end());
      args.insert(args.end(), {")", "-offset", "-" + low, "-o", "-", "-binary"});
      ToolRun converted = RunTool(srec_cat.string(), args, dir.Path());
      EXPECT_EQ(converted.status, 0);
      EXPECT_EQ(converted.err, "") << "srec_cat warned";
      EXPECT_TRUE(converted.out == binary) << "srec_cat's binary differs from vornasm's";
      std::vector<std::string> info_args = {file};
      info_args.insert(info_args.end(), format.begin(), format.end());
      ToolRun info = RunTool(srec_info.string(), info_args, dir.Path());
      EXPECT_EQ(info.err, "");
      EXPECT_EQ(ReportedInfo(info.out), InfoOf(*image));
    }
  }
}

// Writes text to prog.asm in dir, assembles it to prog.s19 and exports it by export_args: the
// export's flag, -o and the file it goes to.
testing::AssertionResult AssembledAndExported(const TempDir& dir, const std::string& text,
                                              std::vector<std::string> export_args) {
  dir.Write("prog.asm", text);
  if (ToolRun run = RunVornasm({"prog.asm"}, dir.Path()); run.status != 0)
    return testing::AssertionFailure() << "vornasm prog.asm: " << run.err;
  export_args.emplace_back("prog.asm");
  if (ToolRun run = RunVornasm(export_args, dir.Path()); run.status != 0)
    return testing::AssertionFailure() << "vornasm " << export_args.front() << ": " << run.err;
  return testing::AssertionSuccess();
}

TEST(ClientsTest, CrasmAssemblesTheExportToTheSameBytesAtTheSameAddresses) {
  if (std::string missing = Missing({"crasm", "srec_cat"}); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const fs::path crasm = Tool("crasm");
  const fs::path srec_cat = Tool("srec_cat");
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    ASSERT_TRUE(AssembledAndExported(dir, program.text, {"--crasm", "-o", "prog.crasm"}));
    ToolRun assembled = RunTool(crasm.string(), {"-o", "crasm.s19", "prog.crasm"}, dir.Path());
    ASSERT_NE(assembled.out.find("ERRORS:       0"), std::string::npos) << assembled.out;
    EXPECT_EQ(NormalizedData(srec_cat, "prog.s19", dir.Path()),
              NormalizedData(srec_cat, "crasm.s19", dir.Path()))
        << "crasm's bytes differ from vornasm's";
  }
}

// The Motorola export, which vornasm itself reads again, gives the same S-records, start
// address included.
TEST(ClientsTest, TheMotorolaExportAssemblesToTheSameImage) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    fs::create_directory(dir.Path() / "again");
    ASSERT_TRUE(AssembledAndExported(dir, program.text, {"--motorola", "-o", "again/prog.asm"}));
    ToolRun again = RunVornasm({"again/prog.asm"}, dir.Path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(dir.Path() / "prog.s19"), ReadFile(dir.Path() / "again" / "prog.s19"));
  }
}

// GNU as for the 68HC11 encodes the MC6800's instructions as the MC6800 does; ld places each
// section .at_XXXX of the export at $XXXX, as its name says.
TEST(ClientsTest, GnuAsAssemblesTheExportToTheSameBytesAtTheSameAddresses) {
  if (std::string missing = Missing({"m68hc11-as", "m68hc11-ld", "m68hc11-objcopy", "srec_cat"});
      !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const fs::path srec_cat = Tool("srec_cat");
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    ASSERT_TRUE(AssembledAndExported(dir, program.text, {"--gas", "-o", "prog.s"}));
    ToolRun assembled =
        RunTool(Tool("m68hc11-as").string(),
                {"-m68hc11", "--short-branches", "-o", "prog.o", "prog.s"}, dir.Path());
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(assembled.err, "");
    std::vector<std::string> link = {"-m", "m68hc11elf", "-nostdlib", "--no-warn-rwx-segments",
                                     "-o", "prog.elf"};
    std::set<std::string> sections;
    const std::string text = ReadFile(dir.Path() / "prog.s");
    for (std::size_t at = text.find("\t.section\t.at_"); at != std::string::npos;
         at = text.find("\t.section\t.at_", at + 1)) {
      std::string name = text.substr(at + 10, text.find(',', at) - at - 10);
      if (sections.insert(name).second)
        link.push_back("--section-start=" + name + "=0x" + name.substr(4, 4));
    }
    link.emplace_back("prog.o");
    ToolRun linked = RunTool(Tool("m68hc11-ld").string(), link, dir.Path());
    ASSERT_EQ(linked.status, 0) << linked.err;
    ASSERT_EQ(
        RunTool(Tool("m68hc11-objcopy").string(), {"-O", "srec", "prog.elf", "gas.s19"}, dir.Path())
            .status,
        0);
    EXPECT_EQ(NormalizedData(srec_cat, "prog.s19", dir.Path()),
              NormalizedData(srec_cat, "gas.s19", dir.Path()))
        << "GNU as's bytes differ from vornasm's";
  }
}

// crasm's S-records lose the start (S9 0000): the export's note names it, and vornsim runs
// crasm's image from there as it runs vornasm's own.
TEST(ClientsTest, CrasmsImageRunsFromTheStartTheExportNotes) {
  if (std::string missing = Missing({"crasm"}); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  TempDir dir;
  dir.Write("prog.asm", "\torg\t$1000\ngo\tldaa\t#42\n\tint\t$25\n\tint\t$38\n\tend\tgo\n");
  ToolRun exported = RunVornasm({"--crasm", "-o", "prog.crasm", "prog.asm"}, dir.Path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err,
            "vornasm: note: crasm's S-records end with S9 0000 whatever the start; this program "
            "starts at $1000, "
            "which the loader must be told (vornsim --start $1000)\n");
  ToolRun assembled =
      RunTool(Tool("crasm").string(), {"-o", "crasm.s19", "prog.crasm"}, dir.Path());
  ASSERT_NE(assembled.out.find("ERRORS:       0"), std::string::npos) << assembled.out;
  EXPECT_NE(ReadFile(dir.Path() / "crasm.s19").find("S9030000FC"), std::string::npos);
  ToolRun run = RunTool(VORNSIM_PATH, {"--start", "$1000", "crasm.s19"}, dir.Path());
  EXPECT_EQ(run.out, "42\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // With no start at all it runs from $0000 and faults there.
  EXPECT_EQ(RunTool(VORNSIM_PATH, {"crasm.s19"}, dir.Path()).status, 2);
}

// The hand-written program holds every opcode the MC6800 defines, each as an instruction.
TEST(ClientsTest, TheEveryOpcodeProgramHoldsEveryOpcode) {
  auto image = std::make_unique<mcasm::Image>();
  std::string message;
  ASSERT_TRUE(AssembleText(ReadFile(EVERY_OPCODE_PROGRAM), *image, message)) << message;
  std::set<int> missing;
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (mcasm::DecodeOpcode(static_cast<std::uint8_t>(opcode)).instruction != nullptr)
      missing.insert(opcode);
  }
  for (std::uint32_t address = 0; address < 0x10000; ++address) {
    if (image->instruction_start[address]) missing.erase(image->memory[address]);
  }
  EXPECT_TRUE(missing.empty()) << "first opcode missing: "
                               << Hex(missing.empty() ? 0 : *missing.begin());
}

}  // namespace
