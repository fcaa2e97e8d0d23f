// The progress line must hold the number written out, across every carry.
#include "driver/line_counter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(LineCounterTest, CountingUpMatchesTheNumber) {
  vornc::LineCounter counter;
  for (std::int64_t n = 1; n <= 1'000'100; ++n) {
    ASSERT_EQ(counter.Text(n), "Line: " + std::to_string(n) + "\r") << "at " << n;
    counter.CountUp();
  }
}

// Ten at a time where the counter starts ten, one at a time elsewhere, as the driver writes them.
TEST(LineCounterTest, TensAndOnesMatchTheNumbers) {
  vornc::LineCounter counter;
  counter.Text(1);
  std::string written;
  std::string expected;
  std::array<char, 10 * vornc::LineCounter::kCapacity + vornc::LineCounter::kCapacity> room{};
  for (std::int64_t n = 1; n <= 100'500;) {
    ASSERT_EQ(counter.Value(), n);
    if (counter.StartsTen() && n % 3 != 0) {
      char* end = counter.PutTen(room.data());
      written.append(room.data(), end);
      for (int i = 0; i < 10; ++i) expected += "Line: " + std::to_string(n + i) + "\r";
      n += 10;
    } else {
      written += counter.Text(n);
      counter.CountUp();
      expected += "Line: " + std::to_string(n) + "\r";
      n += 1;
    }
    ASSERT_EQ(written, expected) << "at " << n;
    written.clear();
    expected.clear();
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
