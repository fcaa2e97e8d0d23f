// Whole programs in tests/golden: NAME.bas must compile to NAME.asm byte for byte, with the
// console text NAME.out and the exit status in NAME.status (0 when there is none).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GoldenNames;
using testing_support::GoldenStatus;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, MatchesExpectedFiles) {
  const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden";
  const std::string name = GetParam();
  TempDir dir;
  fs::copy_file(golden / (name + ".bas"), dir.Path() / (name + ".bas"));
  auto result = RunProgram(VORNC_PATH, {name + ".bas", name + ".asm"}, dir.Path(), name + ".asm");
  const int status = GoldenStatus(name);
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.output, ReadFile(golden / (name + ".asm")));
  EXPECT_EQ(result.console, ReadFile(golden / (name + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenTest, testing::ValuesIn(GoldenNames()),
                         [](const testing::TestParamInfo<std::string>& case_info) {
                           return case_info.param;
                         });

}  // namespace
