// The declared variables: kept in declaration order for the report, and hashed for lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The distinct names of a table are found by hash in an open-addressed table of slots. A slot
// holds a name's head (its first eight characters, zeros behind a shorter name), its length,
// and where its characters are stored (nothing for a free slot). The table is a power of two in
// size and at most four fifths full (its size, and so the memory a lookup touches, stays small),
// so a lookup mostly reads one slot; a name of up to eight characters is told by its head and
// length alone, a longer one by its stored rest as well.
struct NameSlot {
  std::uint64_t head;
  std::size_t size;
  const char* chars;
};

// A table of declared names: the run's own, or one that a thread compiling a stretch of the
// source ahead of the run keeps for that stretch. Such a thread takes a name it does not find
// for one declared before the stretch and notes it in assumed.
struct NameTable {
  std::vector<VariableEntry> entries;  // in declaration order, repeats included
  std::vector<LinePiece> assumed;      // in the order first looked up
  bool assumes = false;
  std::vector<NameSlot> slots;
  // The table's first slot and its size less one, kept at hand for the lookups.
  NameSlot* first_slot = nullptr;
  std::size_t slot_mask = 0;
  // A name's first slot is the top bits of its hash: 64 - slot_shift of them, as many as the
  // table's size has.
  int slot_shift = 0;
  std::size_t distinct_names = 0;
  // The bytes of the distinct names, in blocks that never move once written; the block names go
  // to, and how much of it is used.
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t block_index = 0;
  std::size_t block_used = 0;
  // For a table that assumes: a frozen copy of the run's table from before the stretch, whose
  // names need not be assumed.
  std::shared_ptr<NameTable> before;
};

// The run's entries in declaration order, repeats included. Entry number i is
// VariableTable[i - 1].
extern std::vector<VariableEntry>& VariableTable;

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

// What follows a lookup that fails: the undefined-variable stop on the run's own thread; on a
// thread that compiles ahead of the run, the name is noted as taken for declared before the
// stretch, once, and passes from then on.
void NotDeclared(LinePiece name);

// Ends the run with the undefined-variable message unless name is declared.
inline void CheckDefined(LinePiece name) {
  if (!IsDeclared(name)) NotDeclared(name);
}

// Forgets every entry and name of the thread's table.
void ResetVariables();

// A copy of the thread's table as it is now, for other threads to read while the thread goes on
// adding names.
std::shared_ptr<NameTable> FreezeNames();

// Makes names the calling thread's table; every table but the run's takes the names it does
// not find for declared. ResetVariables makes it ready for use.
void UseNames(NameTable& names);

}  // namespace vornc
