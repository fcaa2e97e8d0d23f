#include "asm/symbols.h"

#include <algorithm>

namespace mcasm {

namespace {

bool ByName(const Symbol& a, const Symbol& b) { return a.name < b.name; }

// The symbol of that name in a sorted vector, nullptr when there is none.
template <typename Symbols>
auto FindIn(Symbols& symbols, std::string_view name) -> decltype(symbols.data()) {
  auto it = std::lower_bound(symbols.begin(), symbols.end(), Symbol{name}, ByName);
  return it != symbols.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

void SymbolTable::Declare(std::string_view name) { symbols_.push_back(Symbol{name}); }

void SymbolTable::Seal() {
  std::sort(symbols_.begin(), symbols_.end(), ByName);
  auto same = [](const Symbol& a, const Symbol& b) { return a.name == b.name; };
  symbols_.erase(std::unique(symbols_.begin(), symbols_.end(), same), symbols_.end());
}

Symbol* SymbolTable::Find(std::string_view name) { return FindIn(symbols_, name); }

const Symbol* SymbolTable::Find(std::string_view name) const { return FindIn(symbols_, name); }

}  // namespace mcasm
