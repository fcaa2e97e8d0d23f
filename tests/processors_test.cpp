// The processors a run may use: the affinity mask and a cgroup quota.
#include "driver/processors.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

// Checks the processor count taken from a cgroup quota text and from the affinity mask. Quota over
// period is rounded up, so "150000 100000" gives 2, while "max", a zero quota and unreadable text
// give 0.
TEST(ProcessorsTest, AQuotaAllowsItsShareRoundedUp) {
  const struct {
    const char* cpu_max;
    int processors;
  } cases[] = {
      {"max 100000\n", 0}, {"100000 100000\n", 1}, {"150000 100000\n", 2},
      {"50000 100000", 1}, {"400000 100000", 4},   {"", 0},
      {"garbage", 0},      {"0 100000", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vornc::QuotaProcessors(c.cpu_max), c.processors) << c.cpu_max;
}

TEST(ProcessorsTest, TheAffinityMaskBoundsTheCount) {
  cpu_set_t saved;
  ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = vornc::UsableProcessors();
  // The saved mask goes back before anything is compared, so the second count below runs under it
  // again.
  ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pinned, 1);
  EXPECT_LE(vornc::UsableProcessors(), CPU_COUNT(&saved));
}

}  // namespace
