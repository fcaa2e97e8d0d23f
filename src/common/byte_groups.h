// Tests on eight bytes at once: a group of bytes is loaded as one 64-bit word, and each test
// marks the bytes it holds for in their high bit. The tests are exact for every byte (no carry
// passes from one byte to the next), so their marks may be combined freely.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vornc {

inline constexpr std::size_t kGroupSize = 8;

using ByteMarks = std::uint64_t;

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t kLowBits = 0x7f7f7f7f7f7f7f7fULL;
inline constexpr ByteMarks kAllMarks = 0x8080808080808080ULL;

// The eight bytes from p on, the first in the lowest byte.
inline std::uint64_t LoadGroup(const unsigned char* p) {
  std::uint64_t group;
  std::memcpy(&group, p, sizeof group);
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
  return group;
}

// Stores the eight bytes of group from p on, the lowest first.
inline void StoreGroup(unsigned char* p, std::uint64_t group) {
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
  std::memcpy(p, &group, sizeof group);
}

// Stores the first n bytes of group (n below 8) from p on, and leaves the bytes behind them as
// they were.
inline void StoreGroupStart(unsigned char* p, std::uint64_t group, std::size_t n) {
  const std::uint64_t taken = (std::uint64_t{1} << (8 * n)) - 1;
  StoreGroup(p, (LoadGroup(p) & ~taken) | (group & taken));
}

// Marks the bytes that are 0.
inline ByteMarks ZeroBytes(std::uint64_t group) {
  return ~(((group & kLowBits) + kLowBits) | group | kLowBits);
}

// Marks the bytes equal to c.
inline ByteMarks BytesEqual(std::uint64_t group, unsigned char c) {
  return ZeroBytes(group ^ (kEveryByte * c));
}

// Marks the bytes below n, compared unsigned; n is at most 128.
inline ByteMarks BytesBelow(std::uint64_t group, unsigned char n) {
  return ~(((group & kLowBits) + kEveryByte * (0x80u - n)) | group) & kAllMarks;
}

// The place in its group of the first marked byte; marks is not 0.
inline std::size_t FirstMarked(ByteMarks marks) {
  return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

}  // namespace vornc
