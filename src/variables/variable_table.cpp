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

// The distinct names, found by hash in an open-addressed table of 16-byte slots. A slot holds
// a name's head, its first seven characters with its length in the top byte (names have at
// most 255 characters), and where its characters are stored (nothing for a free slot). The
// table is a power of two in size and at most four fifths full (its size, and so the memory a
// lookup touches, stays small), so a lookup mostly reads one or two neighbouring slots; a
// name of up to seven characters is told by its head alone, a longer one by its stored rest.
struct NameSlot {
  std::uint64_t head;
  const char* chars;
};

constexpr int kFirstSlotBits = 10;
constexpr std::size_t kFirstSlotCount = std::size_t{1} << kFirstSlotBits;
constexpr std::size_t kHeadCharacters = 7;
std::vector<NameSlot> NameSlots;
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

// The group of a name's characters from i on, with the bytes behind the name cleared.
std::uint64_t NameGroup(LinePiece name, std::size_t i) {
  const std::uint64_t group = LoadGroup(reinterpret_cast<const unsigned char*>(name.data() + i));
  const std::size_t left = name.size() - i;
  return left >= kGroupSize ? group : group & ((std::uint64_t{1} << (8 * left)) - 1);
}

std::uint64_t HeadOf(LinePiece name) {
  const std::uint64_t characters = LoadGroup(reinterpret_cast<const unsigned char*>(name.data()));
  const std::size_t taken = name.size() < kHeadCharacters ? name.size() : kHeadCharacters;
  return (characters & ((std::uint64_t{1} << (8 * taken)) - 1)) | std::uint64_t{name.size()} << 56;
}

// Hashes a name from its head and the groups of characters behind it (most names have none),
// with one multiply each by 2^64 divided by the golden ratio. Every bit of what is multiplied
// reaches the top bits of the product, and those are the ones that pick the slot.
std::uint64_t HashName(LinePiece name, std::uint64_t head) {
  constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
  std::uint64_t hash = head * kGolden;
  for (std::size_t i = kHeadCharacters; i < name.size(); i += kGroupSize) hash = (hash ^ NameGroup(name, i)) * kGolden;
  return hash;
}

// Whether the slot holds name, given its head.
bool HoldsName(const NameSlot& slot, LinePiece name, std::uint64_t head) {
  if (slot.head != head) return false;
  const LinePiece stored(slot.chars, name.size());
  for (std::size_t i = kHeadCharacters; i < name.size(); i += kGroupSize) {
    if (NameGroup(stored, i) != NameGroup(name, i)) return false;
  }
  return true;
}

// The slot that holds name, or the empty slot where it would go.
NameSlot& FindSlot(LinePiece name) {
  const std::uint64_t head = HeadOf(name);
  const std::size_t mask = NameSlots.size() - 1;
  for (std::size_t i = HashName(name, head) >> SlotShift;; i = (i + 1) & mask) {
    NameSlot& slot = NameSlots[i];
    if (slot.chars == nullptr || HoldsName(slot, name, head)) return slot;
  }
}

LinePiece SlotName(const NameSlot& slot) { return {slot.chars, static_cast<std::size_t>(slot.head >> 56)}; }

// Doubles the table and places every distinct name again.
void GrowSlots() {
  std::vector<NameSlot> old = std::move(NameSlots);
  NameSlots.assign(old.size() * 2, NameSlot{0, nullptr});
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
    slot = {HeadOf(name), StoreName(name).data()};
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

void CheckDefined(LinePiece name) {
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
  NameSlots.assign(kFirstSlotCount, NameSlot{0, nullptr});
  SlotShift = 64 - kFirstSlotBits;
  DistinctNameCount = 0;
  NameBlocks.clear();
  NameBlockUsed = kNameBlockSize;
}

}  // namespace vornc
