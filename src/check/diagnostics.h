// A finding at a place of a source file, and its two printed forms: the GNU text form with the
// source line and a caret under the columns, and one JSON object per finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"

namespace vorncheck {

// Columns count the line's characters from 1; a column behind the line's last character names
// a position that the line buffer still holds from an earlier line.
struct Note {
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
  std::string text;
};

// Replace columns column to end_column with text; end_column is column - 1 for an insertion.
struct FixIt {
  int column = 1;
  int end_column = 0;
  std::string text;
};

struct Diagnostic {
  Finding finding{};
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
  std::string text;
  std::optional<FixIt> fixit;
  std::vector<Note> notes;
  // Places the text names without a note of their own (the earlier lines that left the
  // characters a scan read behind its line), for editors; the text and JSON forms leave them out.
  std::vector<Note> related;
};

// Looks up the text of a line of the file, as vornc read it (at most 255 characters).
using LineLookup = std::string_view (*)(void* context, std::int64_t line);

// The severity a finding is reported with: warnings become errors with -Werror.
Severity ReportedSeverity(Finding finding, bool warnings_are_errors);

// Appends the text form of a diagnostic and its notes to out.
void AppendText(std::string& out, std::string_view file, const Diagnostic& diagnostic,
                bool warnings_are_errors, LineLookup lines, void* context);

// Appends the JSON object of a diagnostic to out (no separator, no line end).
void AppendJson(std::string& out, std::string_view file, const Diagnostic& diagnostic,
                bool warnings_are_errors);

// The summary line, "2 errors and 1 warning generated."; empty when there is nothing to sum up.
std::string Summary(std::int64_t errors, std::int64_t warnings);

// The text shown for the characters of a piece in a message: control characters as \xNN.
std::string Shown(std::string_view text);

}  // namespace vorncheck
