// Searches on sixteen bytes at once: a block of bytes is loaded whole, and each test gives a
// mask with one bit per byte, the first byte's in the lowest bit. With SSE2 (every x86-64) a
// test is one compare and one move of the mask; elsewhere the block is two groups of eight
// bytes, tested as groups and their marks gathered into bits. Both give the same masks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_groups.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornc {

inline constexpr std::size_t kBlockSize = 16;

// One bit per byte of a block, the first byte's lowest.
using BlockMask = std::uint32_t;

// The place of the first marked byte; mask is not 0.
inline std::size_t FirstInMask(BlockMask mask) {
  return static_cast<std::size_t>(std::countr_zero(mask));
}

// A block as two groups of eight bytes.
class GroupPairBlock {
 public:
  static GroupPairBlock Load(const unsigned char* p) {
    return {LoadGroup(p), LoadGroup(p + kGroupSize)};
  }

  // Marks the bytes equal to c.
  [[nodiscard]] BlockMask Equal(unsigned char c) const {
    return Gather(BytesEqual(low_, c), BytesEqual(high_, c));
  }
  // Marks the bytes below n, compared unsigned; n is 1 to 128.
  [[nodiscard]] BlockMask Below(unsigned char n) const {
    return Gather(BytesBelow(low_, n), BytesBelow(high_, n));
  }
  // Marks the bytes equal to c or below n.
  [[nodiscard]] BlockMask EqualOrBelow(unsigned char c, unsigned char n) const {
    return Gather(BytesEqual(low_, c) | BytesBelow(low_, n),
                  BytesEqual(high_, c) | BytesBelow(high_, n));
  }

  // Stores the sixteen bytes from p on.
  void Store(unsigned char* p) const {
    StoreGroup(p, low_);
    StoreGroup(p + kGroupSize, high_);
  }
  // Stores the first n bytes (n below 16) from p on, and leaves the bytes behind them as they were.
  void StoreStart(unsigned char* p, std::size_t n) const {
    if (n < kGroupSize) {
      StoreGroupStart(p, low_, n);
      return;
    }
    StoreGroup(p, low_);
    StoreGroupStart(p + kGroupSize, high_, n - kGroupSize);
  }

 private:
  GroupPairBlock(std::uint64_t low, std::uint64_t high) : low_(low), high_(high) {}

  // The marks of a group as eight bits: each mark is moved to the bit of its byte's place.
  static BlockMask Bits(ByteMarks marks) {
    return static_cast<BlockMask>(((marks >> 7) * 0x0102040810204080ULL) >> 56);
  }
  static BlockMask Gather(ByteMarks low, ByteMarks high) {
    return Bits(low) | Bits(high) << kGroupSize;
  }

  std::uint64_t low_;
  std::uint64_t high_;
};

#if defined(__SSE2__)

// A block in one SSE2 register.
class Sse2Block {
 public:
  static Sse2Block Load(const unsigned char* p) {
    return Sse2Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  [[nodiscard]] BlockMask Equal(unsigned char c) const { return Mask(EqualBytes(c)); }
  // x < n is min(x, n - 1) == x, compared unsigned.
  [[nodiscard]] BlockMask Below(unsigned char n) const { return Mask(BelowBytes(n)); }
  [[nodiscard]] BlockMask EqualOrBelow(unsigned char c, unsigned char n) const {
    return Mask(_mm_or_si128(EqualBytes(c), BelowBytes(n)));
  }

  void Store(unsigned char* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes_); }
  void StoreStart(unsigned char* p, std::size_t n) const {
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i taken = _mm_cmplt_epi8(places, _mm_set1_epi8(static_cast<char>(n)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    Sse2Block(_mm_or_si128(_mm_and_si128(taken, bytes_), _mm_andnot_si128(taken, old))).Store(p);
  }

 private:
  explicit Sse2Block(__m128i bytes) : bytes_(bytes) {}

  [[nodiscard]] __m128i EqualBytes(unsigned char c) const {
    return _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(static_cast<char>(c)));
  }
  [[nodiscard]] __m128i BelowBytes(unsigned char n) const {
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes_, _mm_set1_epi8(static_cast<char>(n - 1))), bytes_);
  }
  static BlockMask Mask(__m128i marks) { return static_cast<BlockMask>(_mm_movemask_epi8(marks)); }

  __m128i bytes_;
};

using ByteBlock = Sse2Block;

#else

using ByteBlock = GroupPairBlock;

#endif

}  // namespace vornc
