// The declared variables: kept in declaration order for the report, and hashed for lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/line_piece.h"
#include "common/line_writer.h"
#include "common/name_table.h"
#include "common/state.h"

namespace vornc {

// The run's entries in declaration order, repeats included. Entry number i is
// VariableTable()[i - 1]. There is no cap on their number: a table of fixed room would have to
// drop or overwrite a declaration, and a later look-up would then be wrong.
inline std::vector<VariableEntry>& VariableTable() { return RunNames->entries; }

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
// Makes names hold the distinct names of from and nothing else (no entries). Its slots and
// characters stay those of from, which must not change while names is used, until names adds a
// name: it then copies the slots (not the characters).
void TakeNamesOf(NameTable& names, const NameTable& from);

// A copy of the thread's table as it is now, for other threads to read while the thread goes on
// adding names.
std::shared_ptr<NameTable> FreezeNames();

// Makes names the calling thread's table; ResetVariables makes it ready for use.
void UseNames(NameTable& names);

}  // namespace vornc
