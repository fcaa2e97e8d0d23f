// The progress counter's text must equal the number written out, across every carry.
#include <gtest/gtest.h>

#include <string>

#include "driver/line_counter.h"

namespace {

TEST(LineCounterTest, CountingUpMatchesTheNumber) {
  vornc::LineCounter counter;
  for (std::int64_t n = 1; n <= 1'000'100; ++n) {
    ASSERT_EQ(counter.Show(n), std::to_string(n)) << "at " << n;
  }
}

TEST(LineCounterTest, AJumpWritesTheNumberAnew) {
  vornc::LineCounter counter;
  EXPECT_EQ(counter.Show(1), "1");
  EXPECT_EQ(counter.Show(99), "99");
  EXPECT_EQ(counter.Show(100), "100");
  EXPECT_EQ(counter.Show(7), "7");
  EXPECT_EQ(counter.Show(8), "8");
  EXPECT_EQ(counter.Show(9'223'372'036'854'775'807), "9223372036854775807");
}

}  // namespace
