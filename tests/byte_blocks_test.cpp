// The block tests give one bit for exactly the bytes they hold for, in both forms of a block,
// and a partial store leaves the bytes behind it alone.
#include "common/byte_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "support/random_bytes.h"

namespace vornc {
namespace {

using Bytes = std::array<unsigned char, kBlockSize>;

// Works out the reference mask one byte at a time: bit i stands for bytes[i], so a single hit at
// index 9 gives 1 << 9, 0x200. ASSERT_EQ compares whole masks, so a stray bit fails as surely as a
// missing one.
template <typename Holds>
BlockMask Expected(const Bytes& bytes, Holds holds) {
  BlockMask mask = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    if (holds(bytes[i])) mask |= BlockMask{1} << i;
  }
  return mask;
}

template <typename Block>
void ExpectExactMasks() {
  // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int c = 0; c < 256; ++c) {
    for (int round = 0; round < 32; ++round) {
      const Bytes bytes = testing_support::BytesAround<kBlockSize>(random, c);
      const Block block = Block::Load(bytes.data());
      const auto value = static_cast<unsigned char>(c);
      ASSERT_EQ(block.Equal(value), Expected(bytes, [&](unsigned char b) { return b == value; }))
          << c;
      // Equal is held to all 256 values, the two ordered tests only to bounds 1 to 128. The
      // reference compares unsigned bytes, so 200 is not below 128.
      if (c >= 1 && c <= 128) {
        ASSERT_EQ(block.Below(value), Expected(bytes, [&](unsigned char b) { return b < value; }))
            << c;
        ASSERT_EQ(block.EqualOrBelow(';', value),
                  Expected(bytes, [&](unsigned char b) { return b == ';' || b < value; }))
            << c;
      }
    }
  }
}

template <typename Block>
void ExpectStoresKeepWhatLiesBehind() {
  Bytes source{};
  for (std::size_t i = 0; i < kBlockSize; ++i) source[i] = static_cast<unsigned char>('a' + i);
  const Block block = Block::Load(source.data());
  for (std::size_t n = 0; n < kBlockSize; ++n) {
    // One byte longer than a block, so that a write past the block's end would hit a '#'. For n =
    // 3 the target must read 'a', 'b', 'c' and then only '#'.
    std::array<unsigned char, kBlockSize + 1> target{};
    target.fill('#');
    block.StoreStart(target.data(), n);
    for (std::size_t i = 0; i <= kBlockSize; ++i)
      ASSERT_EQ(target[i], i < n ? source[i] : '#') << n << " " << i;
  }
  std::array<unsigned char, kBlockSize + 1> whole{};
  whole.fill('#');
  block.Store(whole.data());
  for (std::size_t i = 0; i < kBlockSize; ++i) EXPECT_EQ(whole[i], source[i]);
  EXPECT_EQ(whole[kBlockSize], '#');
}

TEST(ByteBlocksTest, GroupPairMasksAreExact) { ExpectExactMasks<GroupPairBlock>(); }
TEST(ByteBlocksTest, GroupPairStoresKeepWhatLiesBehind) {
  ExpectStoresKeepWhatLiesBehind<GroupPairBlock>();
}
TEST(ByteBlocksTest, BlockInUseMasksAreExact) { ExpectExactMasks<ByteBlock>(); }
TEST(ByteBlocksTest, BlockInUseStoresKeepWhatLiesBehind) {
  ExpectStoresKeepWhatLiesBehind<ByteBlock>();
}

// With ';' at 9 and 11 the lower index must win; 'p' at 15 tries the last byte.
TEST(ByteBlocksTest, FirstInMaskIsTheFirstByteInMemory) {
  const Bytes bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', ';', 'k', ';', 'm', 'n', 'o', 'p'};
  EXPECT_EQ(FirstInMask(ByteBlock::Load(bytes.data()).Equal(';')), 9u);
  EXPECT_EQ(FirstInMask(ByteBlock::Load(bytes.data()).Equal('p')), 15u);
  EXPECT_EQ(ByteBlock::Load(bytes.data()).Equal('z'), 0u);
}

}  // namespace
}  // namespace vornc
