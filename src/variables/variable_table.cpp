#include "variables/variable_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "common/failure.h"
#include "common/state.h"

namespace vornc {

std::vector<VariableEntry> VariableTable;

namespace {

// The distinct names, found by hash in an open-addressed table: each slot holds a name's place
// among the stored names, its length and the upper half of its hash (an empty slot has no
// place). The table is a power of two in size and at most half full, so a lookup mostly reads
// one slot and compares one name.
struct NameSlot {
  const char* chars;
  std::uint32_t length;
  std::uint32_t hash_tag;
};

constexpr std::size_t kFirstSlotCount = 1024;
std::vector<NameSlot> NameSlots;
std::size_t DistinctNameCount = 0;

// The bytes of the distinct names, in blocks that never move once written.
constexpr std::size_t kNameBlockSize = 64 * 1024;
std::vector<std::unique_ptr<char[]>> NameBlocks;
std::size_t NameBlockUsed = kNameBlockSize;

std::string_view StoreName(std::string_view name) {
  if (NameBlocks.empty() || kNameBlockSize - NameBlockUsed < name.size()) {
    NameBlocks.push_back(std::make_unique<char[]>(kNameBlockSize));
    NameBlockUsed = 0;
  }
  char* place = NameBlocks.back().get() + NameBlockUsed;
  std::memcpy(place, name.data(), name.size());
  NameBlockUsed += name.size();
  return {place, name.size()};
}

// Spreads every bit of x over all the others (the finaliser of MurmurHash3).
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// Hashes a name eight bytes at a time; most names are one short group.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t hash = name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t group = 0;
    std::memcpy(&group, name.data() + i, 8);
    hash = (hash ^ group) * 0x9e3779b97f4a7c15ULL;
  }
  std::uint64_t rest = 0;
  for (; i < name.size(); ++i) rest = rest << 8 | static_cast<unsigned char>(name[i]);
  return Mix(hash ^ rest);
}

std::uint32_t HashTag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

std::string_view SlotName(const NameSlot& slot) { return {slot.chars, slot.length}; }

// The slot that holds name, or the empty slot where it would go.
NameSlot& FindSlot(std::string_view name, std::uint64_t hash) {
  const std::size_t mask = NameSlots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    NameSlot& slot = NameSlots[i];
    if (slot.chars == nullptr) return slot;
    if (slot.hash_tag == HashTag(hash) && SlotName(slot) == name) return slot;
  }
}

// Doubles the table and places every distinct name again.
void GrowSlots() {
  std::vector<NameSlot> old = std::move(NameSlots);
  NameSlots.assign(old.empty() ? kFirstSlotCount : old.size() * 2, NameSlot{});
  for (const NameSlot& slot : old) {
    if (slot.chars != nullptr) FindSlot(SlotName(slot), HashName(SlotName(slot))) = slot;
  }
}

}  // namespace

void AddVariable(std::string_view name, char kind) {
  if (2 * (DistinctNameCount + 1) > NameSlots.size()) GrowSlots();
  const std::uint64_t hash = HashName(name);
  NameSlot& slot = FindSlot(name, hash);
  if (slot.chars == nullptr) {
    const std::string_view stored = StoreName(name);
    slot = {stored.data(), static_cast<std::uint32_t>(stored.size()), HashTag(hash)};
    ++DistinctNameCount;
  }
  VariableTable.push_back({SlotName(slot), kind});
}

bool IsDeclared(std::string_view name) {
  return !NameSlots.empty() && FindSlot(name, HashName(name)).chars != nullptr;
}

void CheckDefined(std::string_view name) {
  if (IsDeclared(name)) return;
  Console.Put("Variable ");
  Console.Put(name);
  Console.Put(" at line ");
  Console.PutNumber(LineNumber - 1);
  Console.Put(" not defined!");
  Console.EndLine();
  StopRun(1);
}

void ResetVariables() {
  VariableTable.clear();
  NameSlots.clear();
  DistinctNameCount = 0;
  NameBlocks.clear();
  NameBlockUsed = kNameBlockSize;
}

}  // namespace vornc
