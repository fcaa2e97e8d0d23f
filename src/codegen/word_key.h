// Short words as numbers: the statement words, the relations, the jump words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_groups.h"
#include "common/line_piece.h"

namespace vornc {

// A word of up to seven characters as one number: its characters in the low seven bytes, the
// first lowest (as LoadGroup reads them), and its length in the top byte, so that a word with a
// code 0 at its end differs from the word without it. Every longer word has the key kLongWord,
// which no short word has. Comparing keys compares the words, without a loop or a call.
using WordKey = std::uint64_t;
inline constexpr WordKey kLongWord = 0;
inline constexpr std::size_t kLongestKeyedWord = 7;

constexpr WordKey LengthPart(std::size_t length) { return WordKey{length} << 56; }

// The key of a word given in the source of the compiler.
constexpr WordKey KeyOf(std::string_view word) {
  if (word.size() > kLongestKeyedWord) return kLongWord;
  WordKey key = 0;
  for (std::size_t i = word.size(); i-- > 0;) key = key << 8 | static_cast<unsigned char>(word[i]);
  return key | LengthPart(word.size());
}

// The key of a piece of the line, read in one group.
inline WordKey KeyOf(LinePiece word) {
  if (word.size() > kLongestKeyedWord) return kLongWord;
  const WordKey characters = LoadGroup(reinterpret_cast<const unsigned char*>(word.data()));
  return (characters & ((WordKey{1} << (8 * word.size())) - 1)) | LengthPart(word.size());
}

}  // namespace vornc
