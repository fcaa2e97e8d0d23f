// Short constant texts: mnemonics, directives and fixed operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_groups.h"

namespace vornc {

// A constant text of at most 15 characters, held with its length in two 64-bit words, and
// written with two stores of fixed size.
class ShortText {
 public:
  static constexpr std::size_t kGroup = 2 * kGroupSize;

  // The empty text.
  constexpr ShortText() : ShortText("") {}

  // Not explicit: a literal stands for its short text wherever one is asked for.
  template <std::size_t N>
  requires(N <= kGroup) constexpr ShortText(const char (&text)[N])
      : low_(Pack(text, 0, N - 1)),
        high_(Pack(text, kGroupSize, N - 1) | std::uint64_t{N - 1} << 56) {}

  [[nodiscard]] constexpr std::size_t size() const { return static_cast<std::size_t>(high_ >> 56); }

  // Writes the whole 16 bytes at to; only the first size() of them are the text.
  void StoreAt(char* to) const {
    StoreGroup(reinterpret_cast<unsigned char*>(to), low_);
    StoreGroup(reinterpret_cast<unsigned char*>(to) + kGroupSize, high_);
  }

 private:
  // The characters of text from first on (at most eight, and none from size on) in one word,
  // the first in the lowest byte, as LoadGroup reads them.
  static constexpr std::uint64_t Pack(const char* text, std::size_t first, std::size_t size) {
    std::uint64_t word = 0;
    for (std::size_t i = first + kGroupSize; i-- > first;) {
      word = word << 8 | (i < size ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return word;
  }

  std::uint64_t low_;
  std::uint64_t high_;
};

}  // namespace vornc
