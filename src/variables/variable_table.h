// The declared variables: kept in declaration order for the report, and hashed for lookup.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/line_piece.h"

namespace vornc {

inline constexpr char kCharKind = 'C';     // declared by defchar
inline constexpr char kIntegerKind = 'I';  // declared by defint

struct VariableEntry {
  std::string_view Name;  // stable for the whole run
  char Kind;
};

// Every entry in declaration order, repeats included. Entry number i is VariableTable[i - 1].
extern std::vector<VariableEntry> VariableTable;

// The number of the next free entry: 1 when no variable is declared.
inline std::size_t VariableCount() { return VariableTable.size() + 1; }

// Adds an entry for name; it may repeat an earlier one. The compiler passes pieces of the line,
// which are read in whole groups; a name of any other kind is copied first. A name has at
// most 255 characters, as every piece has.
void AddVariable(LinePiece name, char kind);
void AddVariable(std::string_view name, char kind);

// Whether some entry has exactly this name, case and blanks included.
bool IsDeclared(LinePiece name);
bool IsDeclared(std::string_view name);

// Ends the run with the undefined-variable message for name.
[[noreturn]] void StopUndefined(LinePiece name);

// Ends the run with the undefined-variable message unless name is declared.
inline void CheckDefined(LinePiece name) {
  if (!IsDeclared(name)) StopUndefined(name);
}

// Forgets every entry.
void ResetVariables();

}  // namespace vornc
