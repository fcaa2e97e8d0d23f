// A short word of letters as one number, the key of the tables of mnemonics and directives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mcasm {

// The word's letters in lower case, a byte each and the first one highest, as one number; 0
// for a word of fewer than MinSize or more than MaxSize characters, or one with a non-letter.
template <std::size_t MinSize, std::size_t MaxSize>
constexpr std::uint32_t LetterKey(std::string_view word) {
  static_assert(MinSize > 0 && MaxSize <= sizeof(std::uint32_t), "a key holds one to four letters");
  if (word.size() < MinSize || word.size() > MaxSize) return 0;
  std::uint32_t key = 0;
  for (char c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return 0;
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

}  // namespace mcasm
