// The labels and equ names of a program and the values they stand for.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mcasm {

// What defined a symbol, for the symbol map.
enum class SymbolKind : std::uint8_t {
  kCode,     // a label on an instruction or alone on its line
  kStorage,  // a label on a line that reserves or writes data (db, dw, fcb, fdb, fcc, rmb)
  kEqu,      // a name that equ gives a value
  kSet,      // a name that set gives a value, which a later set may change
};

struct Symbol {
  std::string_view name;
  std::uint16_t value = 0;
  bool defined = false;   // set when the first pass reaches the defining line
  bool rejected = false;  // its defining line failed: its uses report nothing more
  SymbolKind kind = SymbolKind::kCode;
  int file =
      0;  // the file (counted from 0, -1 for the command line) and line (from 1) that define it
  int line = 0;
};

// Every name that the program defines, looked up by exact name (case counts) through an
// open-addressed hash table, since every operand of a program looks one up.
class SymbolTable {
 public:
  // Enters a name that some line defines; entering it again is harmless.
  void Declare(std::string_view name);
  // Makes the table ready for lookups once every name is declared: drops the repeated names
  // and builds the hash index.
  void Seal();
  // The symbol of that name, nullptr when no line defines it.
  [[nodiscard]] Symbol* Find(std::string_view name);
  [[nodiscard]] const Symbol* Find(std::string_view name) const;
  // The same, for a name whose hash (HashOf) is known.
  [[nodiscard]] const Symbol* Find(std::string_view name, std::uint32_t hash) const;

  // The hash the table files a name under, FNV-1a over its bytes: kHashStart taken through
  // HashStep with each byte in turn.
  static constexpr std::uint32_t kHashStart = 2166136261u;
  static constexpr std::uint32_t HashStep(std::uint32_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  static std::uint32_t HashOf(std::string_view name) {
    std::uint32_t hash = kHashStart;
    for (char c : name) hash = HashStep(hash, c);
    return hash;
  }
  // Every symbol, sorted by name.
  [[nodiscard]] std::vector<Symbol> All() const;

 private:
  [[nodiscard]] std::int32_t IndexOf(std::string_view name, std::uint32_t hash) const;

  std::vector<Symbol> symbols_;
  std::vector<std::int32_t> slots_;  // an index into symbols_, or -1; a power of two in size
};

}  // namespace mcasm
