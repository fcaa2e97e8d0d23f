// The encoding judged by a real MC6800 assembler: every golden program and every example is
// compiled by vornc, assembled by vornsim in process and, converted into crasm's syntax, by
// crasm; both must put the same bytes at the same addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "crasm_syntax.h"
#include "run_vornsim.h"
#include "support/run_program.h"
#include "asm/assembler.h"
#include "asm/source_lines.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// Programs whose compiled text cannot be assembled, and why.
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

const Rejection* FindRejection(const fs::path& file) {
  for (const Rejection& rejection : kRejections) {
    if (file.filename() == rejection.file) return &rejection;
  }
  return nullptr;
}

// The crasm on PATH, or an empty path.
fs::path FindCrasm() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = std::min(dirs.find(':', start), dirs.size());
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "crasm";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::vector<fs::path> ProgramsIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".bas") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The number after "ERRORS:" in crasm's listing, or -1.
int CrasmErrors(const std::string& listing) {
  std::size_t at = listing.find("ERRORS:");
  return at == std::string::npos ? -1 : std::atoi(listing.c_str() + at + 7);
}

// Compares the image with the bytes crasm wrote; reports the first difference.
void ExpectSameBytes(const mcasm::Image& image, const std::map<std::uint32_t, std::uint8_t>& crasm) {
  for (std::uint32_t address = image.start; address < image.end; ++address) {
    auto found = crasm.find(address);
    if (found == crasm.end() || found->second != image.memory[address]) {
      char text[128];
      int written = std::snprintf(text, sizeof text, "at $%04X (line %d): vornsim $%02X, crasm ", address,
                                  image.line_of_address[address], image.memory[address]);
      if (found == crasm.end()) {
        std::snprintf(text + written, sizeof text - written, "nothing");
      } else {
        std::snprintf(text + written, sizeof text - written, "$%02X", found->second);
      }
      ADD_FAILURE() << text;
      return;
    }
  }
  EXPECT_EQ(crasm.size(), image.end - image.start) << "crasm wrote bytes outside vornsim's image";
}

void CompareWithCrasm(const fs::path& crasm, const fs::path& program) {
  SCOPED_TRACE(program.string());
  testing_support::RunResult compiled = testing_support::CompileSource(ReadFile(program));
  ASSERT_TRUE(compiled.output_exists);
  std::vector<std::string_view> lines = mcasm::SplitLines(compiled.output);
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  bool assembled = mcasm::Assemble(lines, *image, error);
  const Rejection* rejection = FindRejection(program);
  if (rejection != nullptr) {
    EXPECT_FALSE(assembled) << "expected to be refused: " << rejection->message;
    EXPECT_NE(error.message.find(rejection->message), std::string::npos) << error.message;
    return;
  }
  ASSERT_TRUE(assembled) << "line " << error.line << ": " << error.message;

  TempDir dir;
  dir.Write("prog.crasm", vornsim_testing::ToCrasm(compiled.output));
  vornsim_testing::SimResult run = vornsim_testing::RunCapturing(crasm.string(), {"-o", "prog.s19", "prog.crasm"}, dir.Path());
  ASSERT_EQ(CrasmErrors(run.out), 0) << run.out;
  ASSERT_TRUE(fs::exists(dir.Path() / "prog.s19")) << run.out;
  std::map<std::uint32_t, std::uint8_t> bytes;
  std::string problem = vornsim_testing::ReadSRecords(ReadFile(dir.Path() / "prog.s19"), bytes);
  ASSERT_EQ(problem, "");
  ExpectSameBytes(*image, bytes);
}

TEST(CrasmTest, EveryGoldenProgramAndExampleAssemblesToCrasmsBytes) {
  fs::path crasm = FindCrasm();
  if (crasm.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << "crasm is not installed; .ci/run installs it";
    GTEST_SKIP() << "crasm is not installed (apt-get install crasm)";
  }
  std::vector<fs::path> programs = ProgramsIn(fs::path(PROJECT_SOURCE_DIR) / "tests" / "golden");
  std::vector<fs::path> examples = ProgramsIn(fs::path(PROJECT_SOURCE_DIR) / "examples");
  ASSERT_FALSE(examples.empty());
  programs.insert(programs.end(), examples.begin(), examples.end());
  for (const fs::path& program : programs) CompareWithCrasm(crasm, program);
}

// The converter itself, on the pieces whose crasm form is not obvious.
TEST(CrasmTest, ConverterWritesCrasmsForms) {
  std::string text = vornsim_testing::CrLfLines({"\tjmp\tstartup", "\tdb\t'it''s \"x\"\\',0", "startup",
                                                 "Lloop ", "count\tdw\t0", "\tldx\t#01+02", "\tint\t$23", "\tend"});
  EXPECT_EQ(vornsim_testing::ToCrasm(text),
            "\tcpu 6800\n\t* = $0100\n"
            "\tjmp q1\n"
            "\tasc \"it's \"\n\tdb 34\n\tasc \"x\"\n\tdb 34\n\tdb 92\n\tdb 0\n"
            "q1 = *\n"
            "q2 = *\n"
            "q3 = *\n\tdw 0\n"
            "\tldx #01+02\n"
            "\tswi\n\tdb $23\n");
}

}  // namespace
