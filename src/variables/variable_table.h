// The declared variables: kept in declaration order for the report, and hashed for lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/line_piece.h"
#include "common/line_writer.h"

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

// A table of declared names: the run's own, one that a thread compiling a stretch of the source
// ahead of the run keeps for that stretch, or a set of names a listener keeps.
struct NameTable {
  std::vector<VariableEntry> entries;  // in declaration order, repeats included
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
};

// The run's entries in declaration order, repeats included. Entry number i is
// VariableTable[i - 1].
extern std::vector<VariableEntry>& VariableTable;

// The number of the next free entry: 1 when no variable is declared.
inline std::size_t VariableCount() { return VariableTable.size() + 1; }

// Adds an entry for name; it may repeat an earlier one. A name is a piece (read in whole
// groups) of at most 255 characters, as every piece is.
void AddVariable(LinePiece name, char kind);

// Whether some entry has exactly this name, case and blanks included.
bool IsDeclared(LinePiece name);

// The variable table's one report to the listener, for a name that is not declared: the
// listener says whether the compile goes on; without one, or when it says no, the run ends with
// the undefined-variable message.
void NotDeclared(LinePiece name);

// The look-up a statement makes before it uses a variable. When it returns, the name is
// declared or the listener let the compile go on without it; the table may have grown.
//
// While the statement writes, the look-up takes its writer and hands the lines written so far to
// the file first, so that they are kept when the look-up ends the run.
inline void CheckDefined(LineWriter& out, LinePiece name) {
  out.Commit();
  if (!IsDeclared(name)) NotDeclared(name);
}
// Before the statement writes, no writer is open (a debug build checks it).
inline void CheckDefined(LinePiece name) {
  LineWriter::AssertNoneOpen();
  if (!IsDeclared(name)) NotDeclared(name);
}

// Forgets every entry and name of the thread's table.
void ResetVariables();

// For a listener's own sets of names: forgets every name of names, whether names holds name,
// and adds name to names once (the stored copy, a piece, is returned).
void ResetNames(NameTable& names);
bool HoldsName(const NameTable& names, LinePiece name);
LinePiece AddName(NameTable& names, LinePiece name);

// A copy of the thread's table as it is now, for other threads to read while the thread goes on
// adding names.
std::shared_ptr<NameTable> FreezeNames();

// Makes names the calling thread's table; ResetVariables makes it ready for use.
void UseNames(NameTable& names);

}  // namespace vornc
