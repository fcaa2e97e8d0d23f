// The findings vorncheck knows: each has a name (for -WNAME, -Wno-NAME and the JSON form), a
// severity and whether it is reported without being asked for.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorncheck {

enum class Severity { kWarning, kError };

enum class Finding {
  // Errors: the program does not do what it says, or cannot be assembled.
  kUndefined,          // a variable used where no declaration above declares it
  kUndefinedLabel,     // a jump to a label no line defines
  kDuplicateLabel,     // a label defined twice
  kBadName,            // a declared name or a label the assembler cannot take
  kUnclosedText,       // a print text the assembler cannot close
  kUndeclaredOperand,  // an operand of if that no line declares, which the assembler cannot find
  kLiteral,            // a literal the assembler cannot read or that does not fit its width
  // Warnings: vornc passes over something, or takes something the writer cannot see.
  kCase,              // a statement word in upper or mixed case
  kNearMiss,          // a misspelt statement word, or one glued to what follows
  kTab,               // a line that begins with a TAB
  kLineNumber,        // a line that begins with a line number
  kBom,               // a byte-order mark in front of the first line
  kLeftover,          // a scan that reads behind the end of its line
  kBlankInName,       // a piece that takes in a blank before its delimiter
  kOperator,          // a let operator that is neither + nor -
  kRelation,          // a relation that is none of the six
  kJumpWord,          // an if whose jump word is not goto or gosub
  kControlChar,       // a NUL or other control character written into the assembly
  kLongLine,          // a line longer than 255 characters
  kAfterCtrlZ,        // text after a Ctrl-Z
  kFallOffEnd,        // control can run off the program's end into the library
  kReachedData,       // control can run into the data of var or defchar
  kUnused,            // a declared variable that nothing uses
  kDroppedStatement,  // a statement behind another's ';' or behind a label, which vornc drops
  kNearLabel,         // a line that nearly defines a label and is passed over
};

struct FindingInfo {
  Finding finding;
  std::string_view name;
  Severity severity;
  bool on_by_default;
  std::string_view summary;  // for --help
};

inline constexpr std::array<FindingInfo, 25> kFindings{{
    {Finding::kUndefined, "undefined", Severity::kError, true,
     "a variable used but not declared above"},
    {Finding::kUndefinedLabel, "undefined-label", Severity::kError, true,
     "a jump to a label no line defines"},
    {Finding::kDuplicateLabel, "duplicate-label", Severity::kError, true, "a label defined twice"},
    {Finding::kBadName, "bad-name", Severity::kError, true,
     "a name or label the assembler cannot take"},
    {Finding::kUnclosedText, "unclosed-text", Severity::kError, true,
     "a print text the assembler cannot close"},
    {Finding::kUndeclaredOperand, "undeclared-operand", Severity::kError, true,
     "an if operand that no line declares"},
    {Finding::kLiteral, "literal", Severity::kError, true,
     "a literal the assembler cannot read or fit"},
    {Finding::kCase, "case", Severity::kWarning, true, "a statement word not in lower case"},
    {Finding::kNearMiss, "near-miss", Severity::kWarning, true,
     "a misspelt or glued statement word"},
    {Finding::kTab, "tab", Severity::kWarning, true, "a line that begins with a TAB"},
    {Finding::kLineNumber, "line-number", Severity::kWarning, true,
     "a line that begins with a line number"},
    {Finding::kBom, "bom", Severity::kWarning, true,
     "a byte-order mark in front of the first line"},
    {Finding::kLeftover, "leftover", Severity::kWarning, true,
     "a scan that reads behind the end of its line"},
    {Finding::kBlankInName, "blank-in-name", Severity::kWarning, true,
     "a blank taken into a name or label"},
    {Finding::kOperator, "operator", Severity::kWarning, true,
     "a let operator that is neither + nor -"},
    {Finding::kRelation, "relation", Severity::kWarning, true,
     "a relation that is none of the six"},
    {Finding::kJumpWord, "jump-word", Severity::kWarning, true, "an if without goto or gosub"},
    {Finding::kControlChar, "control-char", Severity::kWarning, true,
     "a control character written into the assembly"},
    {Finding::kLongLine, "long-line", Severity::kWarning, true,
     "a line longer than 255 characters"},
    {Finding::kAfterCtrlZ, "after-ctrl-z", Severity::kWarning, true,
     "text after a Ctrl-Z, which ends the source"},
    {Finding::kFallOffEnd, "fall-off-end", Severity::kWarning, true,
     "control that runs off the end into the library"},
    {Finding::kReachedData, "reached-data", Severity::kWarning, true,
     "control that runs into the data of var or defchar"},
    {Finding::kUnused, "unused", Severity::kWarning, false,
     "a declared variable that nothing uses"},
    {Finding::kDroppedStatement, "dropped-statement", Severity::kWarning, true,
     "a second statement on a line, which is dropped"},
    {Finding::kNearLabel, "near-label", Severity::kWarning, true,
     "a line that nearly defines a label"},
}};

// The catalogue entry of a finding.
constexpr const FindingInfo& InfoOf(Finding finding) {
  return kFindings[static_cast<std::size_t>(finding)];
}

// The finding of a name, if there is one.
std::optional<Finding> FindingNamed(std::string_view name);

}  // namespace vorncheck
