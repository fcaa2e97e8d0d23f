// The one way numbers are written in decimal: label numbers, progress lines, line numbers in
// messages, error codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornc {

// The most characters a 64-bit number takes in decimal, a minus sign included.
inline constexpr std::size_t kMostDecimalChars = 20;

// Writes n in decimal from to on: no leading zeros or blanks, a minus sign when negative.
// Returns where the digits end; at most kMostDecimalChars are written.
constexpr char* WriteDecimal(char* to, std::int64_t n) {
  if (n < 0) *to++ = '-';
  // The magnitude in unsigned arithmetic, so that the most negative number has one too.
  std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  char reversed[kMostDecimalChars] = {};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  while (count > 0) *to++ = reversed[--count];
  return to;
}

}  // namespace vornc
