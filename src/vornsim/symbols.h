// The labels of a program and the addresses they stand for.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vornsim {

struct Symbol {
  std::string_view name;
  std::uint16_t value = 0;
  bool defined = false;  // set when the first pass reaches the label's line
  int line = 0;          // the line that defines it, once defined
};

// Every label name that the program defines, looked up by exact name (case counts).
class SymbolTable {
 public:
  // Enters a name that some line defines; entering it again is harmless.
  void Declare(std::string_view name);
  // Makes the table ready for lookups once every name is declared.
  void Seal();
  // The symbol of that name, nullptr when no line defines it.
  [[nodiscard]] Symbol* Find(std::string_view name);
  [[nodiscard]] const Symbol* Find(std::string_view name) const;

 private:
  std::vector<Symbol> symbols_;
};

}  // namespace vornsim
