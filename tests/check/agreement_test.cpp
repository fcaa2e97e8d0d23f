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

#include "agreement.h"
#include "check/checker.h"
#include "check/vorncheck.h"
#include "in_process.h"
#include "source_maker.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Whether vornasm's assembler gives the same bytes for both texts, or refuses both.
testing::AssertionResult AssembleTheSame(const std::string& plain, const std::string& annotated, int& assembled) {
  bool ok = false;
  const std::string problem = agreement::AssembleTheSame(plain, annotated, ok);
  if (!problem.empty()) return testing::AssertionFailure() << problem;
  assembled += ok ? 1 : 0;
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
    const std::int64_t stop = agreement::StopLine(vornc);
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
      EXPECT_TRUE(agreement::IsOutputWithComments(annotated, vornc.output)) << annotated;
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
