// The group tests mark exactly the bytes they hold for, whatever the other bytes of the group.
#include "common/byte_groups.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "support/random_bytes.h"

namespace vornc {
namespace {

// The marks a test should give: the high bit of every byte for which holds(byte) is true.
template <typename Holds>
ByteMarks Expected(const std::array<unsigned char, kGroupSize>& bytes, Holds holds) {
  ByteMarks marks = 0;
  for (std::size_t i = 0; i < kGroupSize; ++i) {
    if (holds(bytes[i])) marks |= ByteMarks{0x80} << (8 * i);
  }
  return marks;
}

TEST(ByteGroupsTest, MarksAreExactForEveryByteValue) {
  std::mt19937 random(7);
  for (int c = 0; c < 256; ++c) {
    for (int round = 0; round < 64; ++round) {
      const auto bytes = testing_support::BytesAround<kGroupSize>(random, c);
      const std::uint64_t group = LoadGroup(bytes.data());
      const auto value = static_cast<unsigned char>(c);
      ASSERT_EQ(BytesEqual(group, value),
                Expected(bytes, [&](unsigned char b) { return b == value; }))
          << c;
      ASSERT_EQ(ZeroBytes(group), Expected(bytes, [](unsigned char b) { return b == 0; }));
      if (c <= 128) {
        ASSERT_EQ(BytesBelow(group, value),
                  Expected(bytes, [&](unsigned char b) { return b < value; }))
            << c;
      }
    }
  }
}

TEST(ByteGroupsTest, FirstMarkedIsTheFirstByteInMemory) {
  const std::array<unsigned char, kGroupSize> bytes{'a', 'b', ';', 'c', ';', 'd', 'e', 'f'};
  EXPECT_EQ(FirstMarked(BytesEqual(LoadGroup(bytes.data()), ';')), 2u);
  EXPECT_EQ(FirstMarked(BytesEqual(LoadGroup(bytes.data()), 'f')), 7u);
  EXPECT_EQ(BytesEqual(LoadGroup(bytes.data()), 'z'), 0u);
}

}  // namespace
}  // namespace vornc
