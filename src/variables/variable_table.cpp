#include "variables/variable_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "common/byte_groups.h"
#include "common/compile_listener.h"
#include "common/failure.h"
#include "common/state.h"

namespace vornc {

namespace {

constexpr int kFirstSlotBits = 10;
constexpr std::size_t kFirstSlotCount = std::size_t{1} << kFirstSlotBits;

// The bytes of the distinct names, in blocks that never move once written. Each block has the
// slack of a line piece behind it, so a stored name is read in whole groups like a piece. Small
// blocks, since every thread that compiles ahead keeps a table for each stretch it holds, and a
// block is written whole when it is made; a block holds sixteen of the longest names.
constexpr std::size_t kNameBlockSize = 4 * 1024;

}  // namespace

// The name store's pieces: names stored in its blocks, which keep a piece's slack.
struct StoredNames {
  static LinePiece Of(const char* chars, std::size_t size) { return {chars, size}; }
};

namespace {

LinePiece StoreName(NameTable& names, LinePiece name) {
  if (names.blocks.empty() || kNameBlockSize - names.block_used < name.size()) {
    // The next block, one kept from before the table was reset when there is one.
    if (names.blocks.empty() || ++names.block_index == names.blocks.size()) {
      names.blocks.push_back(std::make_unique<char[]>(kNameBlockSize + kPieceSlack));
      names.block_index = names.blocks.size() - 1;
    }
    names.block_used = 0;
  }
  char* place = names.blocks[names.block_index].get() + names.block_used;
  std::memcpy(place, name.data(), name.size());
  names.block_used += name.size();
  return StoredNames::Of(place, name.size());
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
  return name.size() >= kGroupSize ? characters
                                   : characters & ((std::uint64_t{1} << (8 * name.size())) - 1);
}

// Hashes a name from its head and its length, with one multiply by 2^64 divided by the golden
// ratio; every bit of what is multiplied reaches the top bits of the product, and those are the
// ones that pick the slot. FindSlotOf mixes in the characters behind the head of a long name.
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

std::uint64_t HashHead(LinePiece name, std::uint64_t head) {
  return (head ^ std::uint64_t{name.size()} << 56 ^ name.size()) * kGolden;
}

// The slot that holds name, or the empty slot where it would go. A free slot has length 0 and
// head 0, so it holds the empty name as far as the test goes; it is the empty name's place.
template <bool kLongName>
NameSlot& FindSlotOf(const NameTable& names, LinePiece name) {
  const std::uint64_t head = HeadOf(name);
  std::uint64_t hash = HashHead(name, head);
  // The groups of characters behind the head, one multiply each.
  if (kLongName) {
    for (std::size_t i = kGroupSize; i < name.size(); i += kGroupSize)
      hash = (hash ^ NameGroup(name, i)) * kGolden;
  }
  for (std::size_t i = hash >> names.slot_shift;; i = (i + 1) & names.slot_mask) {
    NameSlot& slot = names.first_slot[i];
    if (slot.head == head && slot.size == name.size()) {
      if (!kLongName) return slot;
      const LinePiece stored = StoredNames::Of(slot.chars, name.size());
      std::size_t g = kGroupSize;
      while (g < name.size() && NameGroup(stored, g) == NameGroup(name, g)) g += kGroupSize;
      if (g >= name.size()) return slot;
    }
    if (slot.chars == nullptr) return slot;
  }
}

// A name longer than its head, kept out of line: most names are not.
[[gnu::noinline]] NameSlot& FindLongNameSlot(const NameTable& names, LinePiece name) {
  return FindSlotOf<true>(names, name);
}

NameSlot& FindSlot(const NameTable& names, LinePiece name) {
  return name.size() > kGroupSize ? FindLongNameSlot(names, name) : FindSlotOf<false>(names, name);
}

LinePiece SlotName(const NameSlot& slot) { return StoredNames::Of(slot.chars, slot.size); }

// Makes the table count free slots.
void UseSlots(NameTable& names, std::size_t count) {
  names.slots.assign(count, NameSlot{0, 0, nullptr});
  names.first_slot = names.slots.data();
  names.slot_mask = count - 1;
}

// Doubles the table and places every distinct name again.
void GrowSlots(NameTable& names) {
  std::vector<NameSlot> old = std::move(names.slots);
  UseSlots(names, old.size() * 2);
  --names.slot_shift;
  for (const NameSlot& slot : old) {
    if (slot.chars != nullptr) FindSlot(names, SlotName(slot)) = slot;
  }
}

// Gives a table that reads another's slots a copy of its own, before it adds a name.
void OwnSlots(NameTable& names) {
  names.slots.assign(names.first_slot, names.first_slot + names.slot_mask + 1);
  names.first_slot = names.slots.data();
}

// The slot of name, which is given one if it has none.
NameSlot& SlotFor(NameTable& names, LinePiece name) {
  if (names.slots.empty()) OwnSlots(names);
  if (5 * (names.distinct_names + 1) > 4 * names.slots.size()) GrowSlots(names);
  NameSlot& slot = FindSlot(names, name);
  if (slot.chars == nullptr) {
    slot = {HeadOf(name), name.size(), StoreName(names, name).data()};
    ++names.distinct_names;
  }
  return slot;
}

// Ends the run with the undefined-variable message for name. The name is written exactly as it
// was looked up; the run ends with status 1, not 0, so that a script can tell the stop from a
// complete compile.
[[noreturn]] void StopUndefined(LinePiece name) {
  Console.Put("Variable ");
  Console.Put(name);
  Console.Put(" at line ");
  Console.PutNumber(LineNumber - 1);
  Console.Put(" not defined!");
  Console.EndLine();
  StopRun(1);
}

}  // namespace

void AddVariable(LinePiece name, char kind) {
  Names->entries.push_back({SlotName(SlotFor(*Names, name)), kind});
}

bool IsDeclared(LinePiece name) { return FindSlot(*Names, name).chars != nullptr; }

void NotDeclared(LinePiece name) {
  if (Listener == nullptr || !Listener->NameNotFound(name)) StopUndefined(name);
}

std::shared_ptr<NameTable> FreezeNames() {
  auto frozen = std::make_shared<NameTable>();
  frozen->slots = Names->slots;
  frozen->first_slot = frozen->slots.data();
  frozen->slot_mask = Names->slot_mask;
  frozen->slot_shift = Names->slot_shift;
  frozen->distinct_names = Names->distinct_names;
  // The names stored from now on go to a new block, so that no byte another thread may read
  // through the copy is written again.
  Names->block_used = kNameBlockSize;
  return frozen;
}

void ResetNames(NameTable& names) {
  names.entries.clear();
  UseSlots(names, kFirstSlotCount);
  names.slot_shift = 64 - kFirstSlotBits;
  names.distinct_names = 0;
  // The blocks are kept and filled again from the first: a thread that compiles ahead resets
  // its tables for every stretch.
  names.block_index = 0;
  names.block_used = 0;
}

void ResetVariables() { ResetNames(*Names); }

bool HoldsName(const NameTable& names, LinePiece name) {
  return FindSlot(names, name).chars != nullptr;
}

LinePiece AddName(NameTable& names, LinePiece name) { return SlotName(SlotFor(names, name)); }

void TakeNamesOf(NameTable& names, const NameTable& from) {
  names.entries.clear();
  names.slots.clear();
  names.block_index = 0;
  names.block_used = 0;
  // Only read until the first name is added (SlotFor copies them then).
  names.first_slot = const_cast<NameSlot*>(from.first_slot);
  names.slot_mask = from.slot_mask;
  names.slot_shift = from.slot_shift;
  names.distinct_names = from.distinct_names;
}

void UseNames(NameTable& names) { Names = &names; }

}  // namespace vornc
