// What the optimizer must know about a whole program before it changes a line: its frame,
// its variables and texts, its labels, which lines control can reach, and whether every line
// is one it can prove things about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "opt/name_table.h"
#include "opt/program.h"

namespace vornopt {

// A mark per line, a byte each rather than a bit: the passes set and read one for every line
// in their loops, and a byte is one plain load or store.
using LineMarks = std::vector<std::uint8_t>;

enum class DataKind : std::uint8_t {
  kWordVariable,  // NAME dw 0 (defint, var)
  kByteVariable,  // NAME db 0 (defchar)
  kText,          // any other named data
};

// Hashes names for the passes' sets of std::string_view. FNV-1a: the names are a few characters
// each, which the library's hash takes longer to start on than to hash.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    std::uint64_t hash = 14695981039346656037u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<std::size_t>(hash);
  }
};

struct Facts {
  NameTable<DataKind> data;         // every named data line
  NameTable<std::size_t> label_at;  // every label line, by name
  std::size_t code_begin = 0;       // the first line after the prologue
  std::size_t library_begin = 0;    // the library block's first line (its title)
  LineMarks reachable;              // per line: control can come there

  [[nodiscard]] bool IsWordVariable(std::string_view name) const;
  [[nodiscard]] bool IsVariable(std::string_view name) const;
};

// The BASIC line of the prologue and the library: none.
constexpr std::int64_t kFrameLine = 0;

// Finds the frame, the names and the reachable lines, and checks that the program is vornc's
// and only reads and writes its variables; sets each frame line's BASIC line to kFrameLine.
// Returns false with refusal set otherwise.
bool GatherFacts(std::vector<Line>& lines, Facts& facts, Refusal& refusal);

// Marks facts.reachable anew for lines (after a change), following every jump from startup.
void MarkReachable(const std::vector<Line>& lines, Facts& facts);

// Refreshes facts.label_at after lines moved.
void IndexLabels(const std::vector<Line>& lines, Facts& facts);

// Whether a branch mnemonic (bra, beq, bmi, ...) or jmp/jsr.
bool IsBranch(const Mnemonic& mnemonic);
// Whether control never goes on from an instruction to the next line.
bool EndsFlow(const Line& line);

}  // namespace vornopt
