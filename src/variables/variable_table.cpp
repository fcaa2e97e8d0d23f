#include "variables/variable_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/byte_groups.h"
#include "common/failure.h"
#include "common/state.h"

namespace vornc {

std::vector<VariableEntry> VariableTable;

namespace {

// The distinct names, found by hash in an open-addressed table of slots. A slot holds a name's
// head (its first eight characters, zeros behind a shorter name), its length, and where its
// characters are stored (nothing for a free slot). The table is a power of two in size and at
// most four fifths full (its size, and so the memory a lookup touches, stays small), so a lookup
// mostly reads one slot; a name of up to eight characters is told by its head and length alone,
// a longer one by its stored rest as well.
struct NameSlot {
  std::uint64_t head;
  std::size_t size;
  const char* chars;
};

constexpr int kFirstSlotBits = 10;
constexpr std::size_t kFirstSlotCount = std::size_t{1} << kFirstSlotBits;
std::vector<NameSlot> NameSlots;
// The table's first slot and its size less one, kept at hand for the lookups.
NameSlot* FirstSlot = nullptr;
std::size_t SlotMask = 0;
// A name's first slot is the top bits of its hash: 64 - SlotShift of them, as many as the
// table's size has.
int SlotShift = 64 - kFirstSlotBits;
std::size_t DistinctNameCount = 0;

// The bytes of the distinct names, in blocks that never move once written. Each block has the
// slack of a line piece behind it, so a stored name is read in whole groups like a piece.
constexpr std::size_t kNameBlockSize = 64 * 1024;
std::vector<std::unique_ptr<char[]>> NameBlocks;
std::size_t NameBlockUsed = kNameBlockSize;

LinePiece StoreName(LinePiece name) {
  if (NameBlocks.empty() || kNameBlockSize - NameBlockUsed < name.size()) {
    NameBlocks.push_back(std::make_unique<char[]>(kNameBlockSize + kPieceSlack));
    NameBlockUsed = 0;
  }
  char* place = NameBlocks.back().get() + NameBlockUsed;
  std::memcpy(place, name.data(), name.size());
  NameBlockUsed += name.size();
  return {place, name.size()};
}

// The group of a name's characters from i on (i below its size), with the bytes behind the
// name cleared.
std::uint64_t NameGroup(LinePiece name, std::size_t i) {
  const std::uint64_t group = LoadGroup(reinterpret_cast<const unsigned char*>(name.data() + i));
  const std::size_t left = name.size() - i;
  return left >= kGroupSize ? group : group & ((std::uint64_t{1} << (8 * left)) - 1);
}

std::uint64_t HeadOf(LinePiece name) {
  const std::uint64_t characters = LoadGroup(reinterpret_cast<const unsigned char*>(name.data()));
  return name.size() >= kGroupSize ? characters : characters & ((std::uint64_t{1} << (8 * name.size())) - 1);
}

// Hashes a name from its head and its length, with one multiply by 2^64 divided by the golden
// ratio; every bit of what is multiplied reaches the top bits of the product, and those are the
// ones that pick the slot. The characters behind the head are mixed in by HashRest.
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

std::uint64_t HashHead(LinePiece name, std::uint64_t head) {
  return (head ^ std::uint64_t{name.size()} << 56 ^ name.size()) * kGolden;
}

// The slot that holds name, or the empty slot where it would go. A free slot has length 0 and
// head 0, so it holds the empty name as far as the test goes; it is the empty name's place.
template <bool kLongName>
NameSlot& FindSlotOf(LinePiece name) {
  const std::uint64_t head = HeadOf(name);
  std::uint64_t hash = HashHead(name, head);
  // The groups of characters behind the head, one multiply each.
  if (kLongName) {
    for (std::size_t i = kGroupSize; i < name.size(); i += kGroupSize) hash = (hash ^ NameGroup(name, i)) * kGolden;
  }
  for (std::size_t i = hash >> SlotShift;; i = (i + 1) & SlotMask) {
    NameSlot& slot = FirstSlot[i];
    if (slot.head == head && slot.size == name.size()) {
      if (!kLongName) return slot;
      const LinePiece stored(slot.chars, name.size());
      std::size_t g = kGroupSize;
      while (g < name.size() && NameGroup(stored, g) == NameGroup(name, g)) g += kGroupSize;
      if (g >= name.size()) return slot;
    }
    if (slot.chars == nullptr) return slot;
  }
}

// A name longer than its head, kept out of line: most names are not.
[[gnu::noinline]] NameSlot& FindLongNameSlot(LinePiece name) { return FindSlotOf<true>(name); }

NameSlot& FindSlot(LinePiece name) {
  return name.size() > kGroupSize ? FindLongNameSlot(name) : FindSlotOf<false>(name);
}

LinePiece SlotName(const NameSlot& slot) { return {slot.chars, slot.size}; }

// Makes the table count free slots.
void UseSlots(std::size_t count) {
  NameSlots.assign(count, NameSlot{0, 0, nullptr});
  FirstSlot = NameSlots.data();
  SlotMask = count - 1;
}

// Doubles the table and places every distinct name again.
void GrowSlots() {
  std::vector<NameSlot> old = std::move(NameSlots);
  UseSlots(old.size() * 2);
  --SlotShift;
  for (const NameSlot& slot : old) {
    if (slot.chars != nullptr) FindSlot(SlotName(slot)) = slot;
  }
}

// A copy of name with a piece's slack behind it.
std::string PaddedCopy(std::string_view name) { return std::string(name) + std::string(kPieceSlack, '\0'); }

}  // namespace

void AddVariable(LinePiece name, char kind) {
  if (5 * (DistinctNameCount + 1) > 4 * NameSlots.size()) GrowSlots();
  NameSlot& slot = FindSlot(name);
  if (slot.chars == nullptr) {
    slot = {HeadOf(name), name.size(), StoreName(name).data()};
    ++DistinctNameCount;
  }
  VariableTable.push_back({SlotName(slot), kind});
}

void AddVariable(std::string_view name, char kind) {
  const std::string padded = PaddedCopy(name);
  AddVariable(LinePiece(padded.data(), name.size()), kind);
}

bool IsDeclared(LinePiece name) { return FindSlot(name).chars != nullptr; }

bool IsDeclared(std::string_view name) {
  const std::string padded = PaddedCopy(name);
  return IsDeclared(LinePiece(padded.data(), name.size()));
}

void StopUndefined(LinePiece name) {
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
  UseSlots(kFirstSlotCount);
  SlotShift = 64 - kFirstSlotBits;
  DistinctNameCount = 0;
  NameBlocks.clear();
  NameBlockUsed = kNameBlockSize;
}

}  // namespace vornc
