// The table of a program's names (its labels, its variables) that the passes look up at every
// line that names one: open addressing over one array of entries, each name's characters kept
// in the table's own blocks. A name is found with one hash and, mostly, one comparison, where a
// table of nodes would follow a pointer to each node and another to its string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vornopt {

template <typename Value>
class NameTable {
 public:
  // As a map's entries are: first the name, second the value.
  struct Entry {
    std::string_view first;
    Value second;
    std::uint32_t hash = 0;
  };

  NameTable() = default;
  // The names point into blocks that a move keeps; a copy would point into the original's.
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  NameTable(NameTable&&) noexcept = default;
  NameTable& operator=(NameTable&&) noexcept = default;
  ~NameTable() = default;

  // The entries in the order their names came; an insertion may move them.
  Entry* begin() { return entries_.data(); }
  Entry* end() { return entries_.data() + entries_.size(); }
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + entries_.size(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  // The entry of name, or end().
  Entry* find(std::string_view name) {
    const std::int32_t index = IndexOf(name, Hash(name));
    return index < 0 ? end() : &entries_[static_cast<std::size_t>(index)];
  }
  const Entry* find(std::string_view name) const {
    const std::int32_t index = IndexOf(name, Hash(name));
    return index < 0 ? end() : &entries_[static_cast<std::size_t>(index)];
  }
  [[nodiscard]] bool contains(std::string_view name) const {
    return IndexOf(name, Hash(name)) >= 0;
  }

  // Enters name with value unless it is there; the entry, and whether it is new.
  std::pair<Entry*, bool> try_emplace(std::string_view name, Value value) {
    const std::uint32_t hash = Hash(name);
    if (const std::int32_t index = IndexOf(name, hash); index >= 0)
      return {&entries_[static_cast<std::size_t>(index)], false};
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    entries_.push_back({Keep(name), std::move(value), hash});
    slots_[FreeSlot(hash)] = static_cast<std::int32_t>(entries_.size() - 1);
    return {&entries_.back(), true};
  }
  std::pair<Entry*, bool> emplace(std::string_view name, Value value) {
    return try_emplace(name, std::move(value));
  }

  // Drops every entry that drop says so of (the characters of its name stay in the blocks).
  template <typename Drop>
  void EraseIf(Drop drop) {
    std::erase_if(entries_, [&](const Entry& entry) { return drop(entry); });
    Index();
  }

 private:
  static constexpr std::size_t kBlock = 4096;

  // FNV-1a: the names are a few characters each.
  static std::uint32_t Hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // A name of a few characters compared in a loop, without a call.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  [[nodiscard]] std::int32_t IndexOf(std::string_view name, std::uint32_t hash) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::int32_t index = slots_[slot];
      if (index < 0) return -1;
      const Entry& entry = entries_[static_cast<std::size_t>(index)];
      if (entry.hash == hash && Same(entry.first, name)) return index;
    }
  }

  // The empty slot where a name of this hash goes.
  [[nodiscard]] std::size_t FreeSlot(std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] >= 0) slot = (slot + 1) & mask;
    return slot;
  }

  // Twice the slots, at least twice as many as the entries.
  void Grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, -1);
    Index();
  }

  // Every entry filed anew in the slots.
  void Index() {
    std::fill(slots_.begin(), slots_.end(), -1);
    for (std::size_t i = 0; i < entries_.size(); ++i)
      slots_[FreeSlot(entries_[i].hash)] = static_cast<std::int32_t>(i);
  }

  // The name's characters copied into a block of the table's own.
  std::string_view Keep(std::string_view name) {
    if (name.empty()) return {};
    if (name.size() > left_) {
      const std::size_t size = std::max(kBlock, name.size());
      blocks_.push_back(std::make_unique<char[]>(size));
      next_ = blocks_.back().get();
      left_ = size;
    }
    std::memcpy(next_, name.data(), name.size());
    const std::string_view kept(next_, name.size());
    next_ += name.size();
    left_ -= name.size();
    return kept;
  }

  std::vector<Entry> entries_;
  std::vector<std::int32_t> slots_;  // an index into entries_, or -1; a power of two in size
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace vornopt
