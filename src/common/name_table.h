// The shape of a table of declared names (the variable table keeps and searches them).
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
  LinePiece Name;  // in the table's name store: stable for the whole run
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
  // The table's first slot and its size less one, kept at hand for the lookups. While slots is
  // empty they are another table's, whose names this one took (TakeNamesOf): read, never written,
  // since the first name added copies them.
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

}  // namespace vornc
