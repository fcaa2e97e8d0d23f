// The labels of a program as the checker meets them: each text once, with the place that
// defines it. A flat table, since a label-heavy program looks a label up on every jump and
// every label line, at random: an open-addressed array of hashes and entry numbers, the entries
// in one array and their texts in one block, so that a look-up touches two or three cache lines
// where a node-based map touched four or five.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorncheck {

template <typename Value>
class LabelTable {
 public:
  using Id = std::uint32_t;  // an entry's number, which stays its own while the table grows

  static constexpr Id kNone = 0xFFFFFFFF;

  // The entry of text, or kNone.
  [[nodiscard]] Id Find(std::string_view text) const {
    if (slots_.empty()) return kNone;
    const std::uint64_t hash = Hash(text);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) return kNone;
      const auto id = static_cast<Id>((slot & 0xFFFFFFFF) - 1);
      if (static_cast<std::uint32_t>(slot >> 32) == tag && Text(id) == text) return id;
    }
  }

  // The entry of text, added with a default value when there is none.
  Id Intern(std::string_view text) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t hash = Hash(text);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) {
        const auto id = static_cast<Id>(entries_.size());
        entries_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()), {}});
        texts_ += text;
        slots_[i] = (std::uint64_t{tag} << 32) | (id + 1);
        return id;
      }
      if (static_cast<std::uint32_t>(slot >> 32) == tag) {
        const auto id = static_cast<Id>((slot & 0xFFFFFFFF) - 1);
        if (Text(id) == text) return id;
      }
    }
  }

  [[nodiscard]] std::string_view Text(Id id) const {
    const Entry& entry = entries_[id];
    return {texts_.data() + entry.text_at, entry.text_size};
  }
  Value& operator[](Id id) { return entries_[id].value; }
  const Value& operator[](Id id) const { return entries_[id].value; }
  [[nodiscard]] Id size() const { return static_cast<Id>(entries_.size()); }

 private:
  struct Entry {
    std::uint32_t text_at;
    std::uint32_t text_size;
    Value value;
  };

  // FNV-1a, then mixed, so that both the slot (low bits) and the tag (high bits) spread.
  static std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9ULL;
    return hash ^ (hash >> 32);
  }

  void Grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (const std::uint64_t slot : old) {
      if (slot == 0) continue;
      const std::uint64_t hash = Hash(Text(static_cast<Id>((slot & 0xFFFFFFFF) - 1)));
      std::size_t i = hash & (slots_.size() - 1);
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  std::vector<std::uint64_t> slots_;  // 0 for none; else the tag above and the entry's number + 1
  std::vector<Entry> entries_;
  std::string texts_;
};

}  // namespace vorncheck
