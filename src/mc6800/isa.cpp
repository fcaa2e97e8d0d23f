/*
 * Builds a table of mnemonics from the instruction rows at compile time and answers lookups from
 * it. Rows that share a mnemonic are merged into one entry with an opcode slot per mode, and the
 * entries are sorted by name. The queries by name go through FindMnemonic, whose binary search
 * depends on that order.
 */
#include "mc6800/isa.h"

#include <algorithm>

namespace mc6800 {

namespace {

// How many different mnemonics the rows hold.
constexpr std::size_t CountMnemonics() {
  std::size_t count = 0;
  for (std::size_t i = 0; i < detail::kRows.size(); ++i) {
    bool first = true;
    // A row counts only if no earlier row has its mnemonic, so each name is counted once, at its
    // first row.
    for (std::size_t j = 0; j < i; ++j) {
      if (detail::kRows[j].mnemonic == detail::kRows[i].mnemonic) first = false;
    }
    if (first) ++count;
  }
  return count;
}

// A constant of its own because the array's size must be known before the table can be built.
constexpr std::size_t kMnemonicCount = CountMnemonics();

// The mnemonics sorted by name, each with its opcodes by mode.
constexpr std::array<MnemonicInfo, kMnemonicCount> BuildMnemonicTable() {
  std::array<MnemonicInfo, kMnemonicCount> table{};
  std::size_t used = 0;
  for (const detail::Row& row : detail::kRows) {
    std::size_t at = 0;
    while (at < used && table[at].name != row.mnemonic) ++at;
    // The search ran through all used entries without a match, so this row opens a new one; later
    // rows of the mnemonic add only their mode and opcode.
    if (at == used) {
      table[at].name = row.mnemonic;
      table[at].instruction = row.instruction;
      table[at].word_immediate = detail::IsWordImmediate(row.mnemonic);
      ++used;
    }
    table[at].modes = table[at].modes.With(row.mode);
    table[at].opcodes[static_cast<std::size_t>(row.mode)] = row.opcode;
  }
  // Sorting the whole array is right only because kMnemonicCount equals the entries used: a blank
  // one would sort to the front.
  std::sort(table.begin(), table.end(), [](const MnemonicInfo& left, const MnemonicInfo& right) {
    return left.name < right.name;
  });
  return table;
}

constexpr std::array<MnemonicInfo, kMnemonicCount> kMnemonics = BuildMnemonicTable();

}  // namespace

const MnemonicInfo* FindMnemonic(std::string_view name) {
  const auto* found = std::lower_bound(
      kMnemonics.begin(), kMnemonics.end(), name,
      [](const MnemonicInfo& info, std::string_view key) { return info.name < key; });
  // lower_bound gives the first name not less than the key, which may be a different mnemonic or
  // the end, so both are ruled out. The match is exact, including case.
  if (found == kMnemonics.end() || found->name != name) return nullptr;
  return found;
}

std::optional<std::uint8_t> Encode(std::string_view mnemonic, Mode mode) {
  const MnemonicInfo* info = FindMnemonic(mnemonic);
  if (info == nullptr) return std::nullopt;
  return info->Opcode(mode);
}

bool IsMnemonic(std::string_view mnemonic) { return FindMnemonic(mnemonic) != nullptr; }

ModeSet ModesOf(std::string_view mnemonic) {
  const MnemonicInfo* info = FindMnemonic(mnemonic);
  // An unknown mnemonic gives an empty set, not an error.
  return info == nullptr ? ModeSet{} : info->modes;
}

bool HasWordImmediate(std::string_view mnemonic) {
  const MnemonicInfo* info = FindMnemonic(mnemonic);
  return info != nullptr && info->word_immediate;
}

const MnemonicInfo* MnemonicsBegin() { return kMnemonics.data(); }

// One past the last entry, so that the two pointers bound a half-open range in name order.
const MnemonicInfo* MnemonicsEnd() { return kMnemonics.data() + kMnemonics.size(); }

std::string_view ModeName(Mode mode) {
  switch (mode) {
    case Mode::kInherent:
      return "inherent";
    case Mode::kImmediate:
      return "immediate";
    case Mode::kDirect:
      return "direct";
    case Mode::kIndexed:
      return "indexed";
    case Mode::kExtended:
      return "extended";
    case Mode::kRelative:
      return "relative";
  }
  // Reached only by a value outside the enumerators listed above.
  return "";
}

}  // namespace mc6800
