// The progress line must hold the number written out, across every carry.
#include "driver/line_counter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineCounterTest, CountingUpMatchesTheNumber) {
  vornc::LineCounter counter;
  for (std::int64_t n = 1; n <= 1'000'100; ++n) {
    ASSERT_EQ(counter.Text(n), "Line: " + std::to_string(n) + "\r") << "at " << n;
    counter.CountUp();
  }
}

TEST(LineCounterTest, ANumberNotMadeReadyIsWrittenAnew) {
  vornc::LineCounter counter;
  EXPECT_EQ(counter.Text(1), "Line: 1\r");
  EXPECT_EQ(counter.Text(99), "Line: 99\r");
  counter.CountUp();
  EXPECT_EQ(counter.Text(100), "Line: 100\r");
  counter.CountUp();
  EXPECT_EQ(counter.Text(7), "Line: 7\r");
  EXPECT_EQ(counter.Text(7), "Line: 7\r");
  EXPECT_EQ(counter.Text(9'223'372'036'854'775'807), "Line: 9223372036854775807\r");
}

}  // namespace
