// The fields of one assembly line: label, mnemonic (or directive) and operand.
#pragma once

#include <string_view>

namespace vornsim {

// A line is empty, a label line (the label alone from column 1, which may be followed by one
// blank), or a label field (often empty), a TAB, the mnemonic, and optionally a TAB and the
// operand, which runs to the end of the line. vornc writes no other layout.
struct LineFields {
  std::string_view label;
  std::string_view mnemonic;
  std::string_view operand;
  bool has_operand = false;
};

// Cuts line into its fields. Returns nullptr, or a message saying what is wrong with the layout.
const char* ReadLineFields(std::string_view line, LineFields& fields);

// Whether name can be a label: a letter, "_" or "." followed by letters, digits, "_" and ".".
bool IsLabelName(std::string_view name);

// Whether c may stand inside a label name.
bool IsLabelChar(char c);

}  // namespace vornsim
