// Short words as numbers: the statement words, the relations, the jump words.
#pragma once

#include <array>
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

// A fixed set of short words, each with a value, found by key with one multiply, one load and
// one compare. Each word sits at the slot that its key multiplied by the table's multiplier
// selects in its top bits; the multiplier is the first of a fixed series that gives every word
// a slot of its own. A key of no word finds the value given for none.
template <typename Value, std::size_t kWords, int kSlotBits>
class WordTable {
 public:
  struct Entry {
    std::string_view word;
    Value value;
  };

  consteval WordTable(const std::array<Entry, kWords>& entries, Value none)
      : multiplier_(FindMultiplier(entries)), none_(none) {
    for (const Entry& entry : entries)
      slots_[SlotOf(KeyOf(entry.word), multiplier_)] = {KeyOf(entry.word), entry.value};
  }

  // The value of the word with this key, or the value for none, chosen without a branch.
  [[nodiscard]] Value Find(WordKey key) const {
    const Slot& slot = slots_[SlotOf(key, multiplier_)];
    return slot.key == key ? slot.value : none_;
  }

 private:
  static constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;
  // The key of a free slot, which no word has: longer words all have kLongWord, and no short
  // word has all its bits set.
  static constexpr WordKey kNoWord = ~WordKey{0};

  struct Slot {
    WordKey key = kNoWord;
    Value value{};
  };

  static constexpr std::size_t SlotOf(WordKey key, std::uint64_t multiplier) {
    return static_cast<std::size_t>((key * multiplier) >> (64 - kSlotBits));
  }

  static consteval bool GivesEveryWordItsOwnSlot(const std::array<Entry, kWords>& entries,
                                                 std::uint64_t multiplier) {
    std::array<bool, kSlotCount> taken{};
    for (const Entry& entry : entries) {
      const std::size_t slot = SlotOf(KeyOf(entry.word), multiplier);
      if (taken[slot]) return false;
      taken[slot] = true;
    }
    return true;
  }

  static consteval std::uint64_t FindMultiplier(const std::array<Entry, kWords>& entries) {
    std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;
    while (!GivesEveryWordItsOwnSlot(entries, multiplier))
      multiplier += 0x2545f4914f6cdd1eULL;  // stays odd
    return multiplier;
  }

  std::array<Slot, kSlotCount> slots_{};
  std::uint64_t multiplier_;
  Value none_;
};

}  // namespace vornc
