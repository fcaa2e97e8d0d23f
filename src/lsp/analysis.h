// What the server knows of one document: vorncheck's findings and the program's names, where
// each is declared, defined, looked up and jumped to. Made anew from the whole text on every
// change, by vornc's own reading of each line (through the checker).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/diagnostics.h"
#include "check/line_facts.h"

namespace vornls {

// A place in the program as vorncheck counts it: a line from 1, columns from 1 (bytes), the
// end column inclusive. Columns behind the line's end name what the line buffer held there.
struct Span {
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
};

enum class OccurrenceKind {
  kDeclaration,  // the name of var, defchar or defint
  kLookup,       // a name that vornc looks up in the declarations above
  kOperand,      // an operand of if or if.b, which looks nothing up: the assembler finds it
  kLabel,        // a label line's label
  kJump,         // the label of goto, gosub or if
};

// One name at one place.
struct Occurrence {
  OccurrenceKind kind{};
  std::string name;
  Span place;
  vorncheck::Statement statement{};  // of its line
};

struct Analysis {
  std::vector<vorncheck::Diagnostic> diagnostics;
  std::vector<Occurrence> occurrences;  // in the order of their lines and columns
  // The occurrences of each variable name (declarations, look-ups, operands) and of each label
  // (label lines, jumps), as indexes into occurrences.
  std::unordered_map<std::string, std::vector<std::size_t>> variables;
  std::unordered_map<std::string, std::vector<std::size_t>> labels;
  bool readable = true;
  std::string problem;

  // The occurrence at column (from 1) of line (from 1), if any.
  [[nodiscard]] const Occurrence* At(std::int64_t line, int column) const;
  // The finding of a look-up at place that finds no declaration (vornc's "not defined"), if any.
  [[nodiscard]] const vorncheck::Diagnostic* Undeclared(const Span& place) const;
  // The findings on line.
  [[nodiscard]] std::vector<const vorncheck::Diagnostic*> FindingsOn(std::int64_t line) const;
};

// Checks text with vorncheck's default findings and indexes its names.
Analysis Analyse(std::string_view name, std::string_view text);

}  // namespace vornls
