// What the server knows of one document: vorncheck's findings and the program's names, where
// each is declared, defined, looked up and jumped to. Made anew from the whole text on every
// change, by vornc's own reading of each line (through the checker).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostics.h"
#include "check/line_facts.h"
#include "check/options.h"

namespace vornls {

// A place in the program as vorncheck counts it: a line from 1, columns from 1 (bytes), the
// end column inclusive. Columns behind the line's end name what the line buffer held there.
struct Span {
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
};

enum class OccurrenceKind : std::uint8_t {
  kDeclaration,  // the name of var, defchar or defint
  kLookup,       // a name that vornc looks up in the declarations above
  kOperand,      // an operand of if or if.b, which looks nothing up: the assembler finds it
  kLabel,        // a label line's label
  kJump,         // the label of goto, gosub or if
};

// One name at one place. A program's names are kept once each (a huge document has millions
// of occurrences and far fewer names).
struct Occurrence {
  OccurrenceKind kind{};
  vorncheck::Statement statement{};  // of its line
  std::uint32_t name = 0;            // its entry in Analysis::names
  Span place;
};

struct Analysis {
  std::vector<vorncheck::Diagnostic> diagnostics;
  std::vector<Occurrence> occurrences;  // in the order of their lines and columns
  // Each name of a variable and each of a label once (a label and a variable of the same text
  // are two entries), and the occurrences of each, as indexes into occurrences in their order.
  std::vector<std::string> names;
  std::vector<std::vector<std::uint32_t>> of_name;
  bool readable = true;
  std::string problem;

  [[nodiscard]] const std::string& NameOf(const Occurrence& occurrence) const {
    return names[occurrence.name];
  }

  // The occurrence at column (from 1) of line (from 1), if any.
  [[nodiscard]] const Occurrence* At(std::int64_t line, int column) const;
  // The finding of a look-up at place that finds no declaration (vornc's "not defined"), if any.
  [[nodiscard]] const vorncheck::Diagnostic* Undeclared(const Span& place) const;
  // The findings on line.
  [[nodiscard]] std::vector<const vorncheck::Diagnostic*> FindingsOn(std::int64_t line) const;
};

// Checks text with the findings options enables and indexes its names.
Analysis Analyse(std::string_view name, std::string_view text, const vorncheck::Options& options);

}  // namespace vornls
