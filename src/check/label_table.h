// The labels of a program as the checker meets them: each text once, with the place that
// defines it. A flat table, since a label-heavy program looks a label up on every jump and
// every label line, at random: an open-addressed array of slots that hold a short text
// themselves, the entries in one array and the long texts in one block. A look-up of a short
// text touches one slot, which Prefetch can bring in ahead of it; whether an entry is marked
// (a label defined) is one bit of a small array.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_piece.h"

namespace vorncheck {

template <typename Value>
class LabelTable {
 public:
  using Id = std::uint32_t;  // an entry's number, which stays its own while the table grows
  static constexpr Id kNone = 0xFFFFFFFF;

  // Eight characters at a time, the last word filled out with zeros, then mixed so that the
  // slot (low bits) spreads: a label costs a step or two, where a step a character made the
  // hash the longest part of a look-up.
  static std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = kStart ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) hash = Step(hash, Word(text.data() + at));
    if (at < text.size()) {
      std::uint64_t last = 0;
      for (std::size_t i = text.size(); i > at; --i)
        last = last << 8 | static_cast<unsigned char>(text[i - 1]);
      hash = Step(hash, last);
    }
    return Mix(hash);
  }
  // The same hash of a piece of the line buffer, whose last word is read whole from the slack
  // behind it and cut.
  static std::uint64_t Hash(vornc::LinePiece text) {
    std::uint64_t hash = kStart ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) hash = Step(hash, Word(text.data() + at));
    if (at < text.size())
      hash =
          Step(hash, Word(text.data() + at) & ((std::uint64_t{1} << (8 * (text.size() - at))) - 1));
    return Mix(hash);
  }

  // A short text as a slot holds it, in two words that overlap: the bytes from 0 and from 3 of
  // its text, zeros behind the text. A slot compares in two loads, where a loop over the
  // characters costs a mispredicted branch at the first that differs.
  struct SlotKey {
    std::uint64_t front = 0;
    std::uint64_t back = 0;
  };
  static SlotKey KeyOf(std::string_view text) {
    char bytes[kShort] = {};
    if (text.size() <= kShort) {
      for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = text[i];
    }
    return {Word(bytes), Word(bytes + kBackAt)};
  }
  // The same key of a piece of the line buffer, read in two words from its slack and cut.
  static SlotKey KeyOf(vornc::LinePiece text) {
    if (text.size() > kShort) return {};
    const auto first = [](std::size_t n) {
      return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    };
    const std::size_t size = text.size();
    return {Word(text.data()) & first(size),
            size > kBackAt ? Word(text.data() + kBackAt) & first(size - kBackAt) : 0};
  }
  // Asks for the slot of a text of this hash to be brought into the cache.
  void Prefetch(std::uint64_t hash) const {
    if (slots_.empty()) return;
    const std::size_t i = hash & (slots_.size() - 1);
    __builtin_prefetch(&slots_[i]);
    __builtin_prefetch(&slots_[(i + 4) & (slots_.size() - 1)]);
  }

  // Room for entries texts without a rehash: the table grows by rehashing every text into a
  // table twice the size, writes at random that cost more than the look-ups they serve.
  void Reserve(std::size_t entries) {
    if (entries == 0) return;
    std::size_t slots = slots_.empty() ? kFirstSlots : slots_.size();
    while (entries * 4 > slots * 3) slots *= 2;
    if (slots > slots_.size()) Grow(slots);
  }

  // The entry of text, or kNone.
  [[nodiscard]] Id Find(std::string_view text) const { return Find(text, Hash(text)); }
  [[nodiscard]] Id Find(std::string_view text, std::uint64_t hash) const {
    if (slots_.empty()) return kNone;
    const SlotKey key = KeyOf(text);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.entry == 0) return kNone;
      if (Holds(slot, text, key)) return slot.entry - 1;
    }
  }

  // The entry of text, added with a default value when there is none.
  Id Intern(std::string_view text) { return Intern(text, Hash(text), KeyOf(text)); }
  Id Intern(std::string_view text, std::uint64_t hash, const SlotKey& key) {
    if ((entries_.size() + 1) * 4 > slots_.size() * 3)
      Grow(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.entry == 0) {
        const auto id = static_cast<Id>(entries_.size());
        entries_.push_back({static_cast<std::uint32_t>(texts_.size()),
                            static_cast<std::uint32_t>(text.size()),
                            {}});
        texts_ += text;
        marks_.push_back(false);
        Fill(slot, id, text);
        return id;
      }
      if (Holds(slot, text, key)) return slot.entry - 1;
    }
  }

  [[nodiscard]] std::string_view Text(Id id) const {
    const Entry& entry = entries_[id];
    return {texts_.data() + entry.text_at, entry.text_size};
  }
  Value& operator[](Id id) { return entries_[id].value; }
  const Value& operator[](Id id) const { return entries_[id].value; }
  [[nodiscard]] Id size() const { return static_cast<Id>(entries_.size()); }
  void Mark(Id id) { marks_[id] = true; }
  [[nodiscard]] bool Marked(Id id) const { return marks_[id]; }

 private:
  static constexpr std::size_t kShort = 11;           // the longest text a slot holds itself
  static constexpr std::size_t kFirstSlots = 1024;    // a power of two, as every size is
  static constexpr std::size_t kBackAt = kShort - 8;  // where a key's second word starts
  static constexpr std::uint64_t kStart = 0x9e3779b97f4a7c15ULL;

  // Eight characters, the first in the low byte.
  static std::uint64_t Word(const char* at) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      return word;
    } else {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(at[i]);
      return word;
    }
  }
  static std::uint64_t Step(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9ULL;
    return hash ^ (hash >> 31);
  }
  static std::uint64_t Mix(std::uint64_t hash) {
    hash ^= hash >> 29;
    hash *= 0x94d049bb133111ebULL;
    return hash ^ (hash >> 32);
  }

  struct Slot {
    std::uint32_t entry = 0;  // the entry's number + 1; 0 for a free slot
    std::uint8_t size = 0;    // of the text, when it is short; kShort + 1 for a long one
    char text[kShort] = {};
  };
  static_assert(sizeof(Slot) == 16);

  struct Entry {
    std::uint32_t text_at;
    std::uint32_t text_size;
    Value value;
  };

  bool Holds(const Slot& slot, std::string_view text, const SlotKey& key) const {
    if (text.size() > kShort) return slot.size == kShort + 1 && Text(slot.entry - 1) == text;
    return slot.size == text.size() && Word(slot.text) == key.front &&
           Word(slot.text + kBackAt) == key.back;
  }
  static void Fill(Slot& slot, Id id, std::string_view text) {
    slot.entry = id + 1;
    if (text.size() <= kShort) {
      slot.size = static_cast<std::uint8_t>(text.size());
      std::memcpy(slot.text, text.data(), text.size());
    } else {
      slot.size = kShort + 1;
    }
  }

  // The slots are put in again in their order, each hashed from the text it holds itself when
  // that is short: reads that go forward, where going to the entries would read them at random.
  void Grow(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    for (const Slot& slot : old) {
      if (slot.entry == 0) continue;
      const std::uint64_t hash = slot.size <= kShort ? Hash(std::string_view(slot.text, slot.size))
                                                     : Hash(Text(slot.entry - 1));
      std::size_t i = hash & (slots_.size() - 1);
      while (slots_[i].entry != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string texts_;
  std::vector<bool> marks_;
};

}  // namespace vorncheck
