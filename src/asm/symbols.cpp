/*
 * Collects names in a plain list, then indexes them through a table of slots that hold positions
 * in symbols_. Declare only appends; Seal drops the repeats and fills the slots, and both forms of
 * Find go through IndexOf. A name declared after Seal is not found until Seal runs again, which
 * may also move the symbols that earlier Find pointers refer to.
 */
#include "asm/symbols.h"

#include <algorithm>

namespace mcasm {

namespace {

// Whether a comes before b in the order of their names.
bool ByName(const Symbol& a, const Symbol& b) { return a.name < b.name; }

}  // namespace

void SymbolTable::Declare(std::string_view name) { symbols_.push_back(Symbol{name}); }

void SymbolTable::Seal() {
  // At least two slots for each declared name, so some slot stays empty and ends every probe: 9
  // names need 18, and 16 doubles to 32.
  std::size_t size = 16;
  while (size < symbols_.size() * 2) size *= 2;
  slots_.assign(size, -1);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    std::size_t slot = HashOf(symbols_[i].name) & (size - 1);
    while (slots_[slot] >= 0 &&
           symbols_[static_cast<std::size_t>(slots_[slot])].name != symbols_[i].name) {
      slot = (slot + 1) & (size - 1);
    }
    if (slots_[slot] >= 0) continue;  // entered before
    // kept never passes i, so this overwrites no entry still to be read.
    symbols_[kept] = symbols_[i];
    slots_[slot] = static_cast<std::int32_t>(kept++);
  }
  symbols_.resize(kept);
}

std::vector<Symbol> SymbolTable::All() const {
  std::vector<Symbol> sorted = symbols_;
  std::sort(sorted.begin(), sorted.end(), ByName);
  return sorted;
}

std::int32_t SymbolTable::IndexOf(std::string_view name, std::uint32_t hash) const {
  // Before Seal there are no slots, and size() - 1 would wrap around.
  if (slots_.empty()) return -1;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::int32_t index = slots_[slot];
    if (index < 0 || symbols_[static_cast<std::size_t>(index)].name == name) return index;
  }
}

Symbol* SymbolTable::Find(std::string_view name) {
  std::int32_t index = IndexOf(name, HashOf(name));
  return index < 0 ? nullptr : &symbols_[static_cast<std::size_t>(index)];
}

const Symbol* SymbolTable::Find(std::string_view name) const { return Find(name, HashOf(name)); }

const Symbol* SymbolTable::Find(std::string_view name, std::uint32_t hash) const {
  std::int32_t index = IndexOf(name, hash);
  return index < 0 ? nullptr : &symbols_[static_cast<std::size_t>(index)];
}

}  // namespace mcasm
