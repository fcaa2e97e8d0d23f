// vorncheck agrees with vornc on generated sources (the property tests' generator and the
// fuzzer's seeds): it reports an undefined variable exactly where vornc stops, first, and its
// annotated output is vornc's output byte for byte once the comments are taken out, which
// vornasm's assembler turns into the same bytes as vornc's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "check/checker.h"
#include "check/vorncheck.h"
#include "in_process.h"
#include "source_maker.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// The line of vornc's undefined-variable stop, from its console; 0 for a complete run.
std::int64_t StopLine(const in_process::Run& run) {
  if (!run.ended_early) return 0;
  const std::size_t at = run.console.rfind(" at line ");
  if (at == std::string::npos) return -1;
  return std::stoll(run.console.substr(at + 9));
}

// The annotated output without the comment lines vorncheck put in front of the source lines
// ("* 1: ...", "* 2: ...", in order).
std::string WithoutComments(const std::string& annotated) {
  std::string plain;
  std::int64_t next = 1;
  std::size_t at = 0;
  while (at < annotated.size()) {
    std::size_t end = annotated.find("\r\n", at);
    end = end == std::string::npos ? annotated.size() : end + 2;
    const std::string line = annotated.substr(at, end - at);
    if (line.starts_with("* " + std::to_string(next) + ": ")) {
      ++next;
    } else {
      plain += line;
    }
    at = end;
  }
  return plain;
}

// Whether vornasm's assembler gives the same bytes for both texts, or refuses both.
testing::AssertionResult AssembleTheSame(const std::string& plain, const std::string& annotated, int& assembled) {
  auto plain_image = std::make_unique<mcasm::Image>();
  auto annotated_image = std::make_unique<mcasm::Image>();
  mcasm::AsmError plain_error;
  mcasm::AsmError annotated_error;
  const bool plain_ok = mcasm::Assemble(mcasm::SplitLines(plain), *plain_image, plain_error);
  const bool annotated_ok = mcasm::Assemble(mcasm::SplitLines(annotated), *annotated_image, annotated_error);
  // The comment lines move the line numbers that a message may name.
  const auto without_digits = [](std::string text) {
    std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return text;
  };
  if (plain_ok != annotated_ok || without_digits(plain_error.message) != without_digits(annotated_error.message)) {
    return testing::AssertionFailure() << "vornc's output: " << (plain_ok ? "assembles" : plain_error.message)
                                       << "; annotated: " << (annotated_ok ? "assembles" : annotated_error.message);
  }
  if (plain_image->memory != annotated_image->memory || plain_image->written != annotated_image->written) {
    return testing::AssertionFailure() << "other bytes";
  }
  assembled += plain_ok ? 1 : 0;
  return testing::AssertionSuccess();
}

std::vector<std::string> Sources() {
  std::vector<std::string> sources;
  fuzz_sources::SourceMaker maker(424242);
  for (int i = 0; i < 1500; ++i) sources.push_back(maker.Source());
  const fs::path corpus = fs::path(FUZZ_SOURCE_DIR) / "corpus";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) sources.push_back(testing_support::ReadFile(file));
  return sources;
}

TEST(CheckAgreesWithVornc, UndefinedVariableFirstWhereVorncStopsAndTheSameOutput) {
  testing_support::TempDir dir;
  const fs::path before = fs::current_path();
  int stopped = 0;
  int complete = 0;
  int assembled = 0;
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(testing::PrintToString(source.substr(0, 300)));
    const in_process::Run vornc = in_process::Compile(source);
    const std::int64_t stop = StopLine(vornc);
    ASSERT_GE(stop, 0) << vornc.console;

    dir.Write("prog.bas", source);
    fs::current_path(dir.Path());
    fs::remove("prog.asm");
    std::string out;
    std::string err;
    const int status = vorncheck::RunVorncheck({"--format=json", "-q", "--annotate", "prog.asm", "prog.bas"}, out, err);
    const std::string annotated = testing_support::ReadFile("prog.asm");
    const bool written = fs::exists("prog.asm");
    fs::current_path(before);

    // The first undefined-variable finding is at vornc's stop, and none comes before it.
    const std::size_t first = out.find("\"name\":\"undefined\"");
    if (stop == 0) {
      EXPECT_EQ(first, std::string::npos) << out;
      EXPECT_TRUE(written) << err;
      EXPECT_EQ(WithoutComments(annotated), vornc.output);
      // The comments change nothing for the assembler: the same bytes, or the same refusal.
      EXPECT_TRUE(AssembleTheSame(vornc.output, annotated, assembled));
      ++complete;
    } else {
      ASSERT_NE(first, std::string::npos) << out;
      const std::size_t object = out.rfind("{\"file\"", first);
      const std::string line = out.substr(out.find("\"line\":", object) + 7);
      EXPECT_EQ(std::stoll(line), stop) << out;
      EXPECT_NE(out.find("vornc stops at this line"), std::string::npos);
      EXPECT_EQ(status, vorncheck::kErrors);
      EXPECT_FALSE(written) << "an annotated file of a program vornc stops on";
      ++stopped;
    }
    if (HasFailure()) return;
  }
  // The generator reaches both ends of a run.
  EXPECT_GT(stopped, 100);
  EXPECT_GT(complete, 100);
  EXPECT_GT(assembled, 20) << "too few of the programs assemble to compare their bytes";
}

}  // namespace
