#include "check/diagnostics.h"

#include <algorithm>

namespace vorncheck {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

void AppendNumber(std::string& out, std::int64_t n) { out += std::to_string(n); }

// The source line as a terminal can show it: TABs kept, so that the caret line can follow
// them, and every other control character shown as "?", one column each.
void AppendShownLine(std::string& out, std::string_view text) {
  for (const char c : text)
    out += (c != '\t' && IsControl(static_cast<unsigned char>(c))) ? '?' : c;
  out += '\n';
}

// Blanks up to column, with a TAB wherever the line has one, so that what follows stands
// under that column.
void AppendIndent(std::string& out, std::string_view text, int column) {
  for (int i = 1; i < column; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    out += at < text.size() && text[at] == '\t' ? '\t' : ' ';
  }
}

// A line with "^" under column and "~" up to end_column.
void AppendCaret(std::string& out, std::string_view text, int column, int end_column) {
  AppendIndent(out, text, column);
  out += '^';
  out.append(static_cast<std::size_t>(std::max(0, end_column - column)), '~');
  out += '\n';
}

// The source line as shown, and under it the caret line of column to end_column.
void AppendLineAndCaret(std::string& out, std::string_view text, int column, int end_column) {
  AppendShownLine(out, text);
  AppendCaret(out, text, column, end_column);
}

// "FILE:LINE:COLUMN: ", the start of a message.
void AppendLocation(std::string& out, std::string_view file, std::int64_t line, int column) {
  out += file;
  out += ':';
  AppendNumber(out, line);
  out += ':';
  AppendNumber(out, column);
  out += ": ";
}

// A JSON string; bytes from 128 up are taken for the characters of the same codes, so that
// the result is valid UTF-8 whatever the line holds.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (IsControl(c) || c >= 128) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// A further member of a JSON object: ,"key":n.
void AppendJsonNumber(std::string& out, std::string_view key, std::int64_t n) {
  out += ",\"";
  out += key;
  out += "\":";
  AppendNumber(out, n);
}

}  // namespace

Severity ReportedSeverity(Finding finding, bool warnings_are_errors) {
  return warnings_are_errors ? Severity::kError : InfoOf(finding).severity;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += ch;
    }
  }
  return shown;
}

void AppendText(std::string& out, std::string_view file, const Diagnostic& diagnostic,
                bool warnings_are_errors, LineLookup lines, void* context) {
  const FindingInfo& info = InfoOf(diagnostic.finding);
  const bool error = ReportedSeverity(diagnostic.finding, warnings_are_errors) == Severity::kError;
  AppendLocation(out, file, diagnostic.line, diagnostic.column);
  out += error ? "error: " : "warning: ";
  out += diagnostic.text;
  out += " [";
  if (error && info.severity == Severity::kWarning) out += "-Werror,";
  out += "-W";
  out += info.name;
  out += "]\n";
  const std::string_view text = lines(context, diagnostic.line);
  AppendLineAndCaret(out, text, diagnostic.column, diagnostic.end_column);
  // A fix-it that only drops characters, or puts in blanks, has nothing to show.
  if (diagnostic.fixit && diagnostic.fixit->text.find_first_not_of(' ') != std::string::npos) {
    AppendIndent(out, text, diagnostic.fixit->column);
    out += Shown(diagnostic.fixit->text);
    out += '\n';
  }
  for (const Note& note : diagnostic.notes) {
    AppendLocation(out, file, note.line, note.column);
    out += "note: ";
    out += note.text;
    out += '\n';
    AppendLineAndCaret(out, lines(context, note.line), note.column, note.end_column);
  }
}

void AppendJson(std::string& out, std::string_view file, const Diagnostic& diagnostic,
                bool warnings_are_errors) {
  const FindingInfo& info = InfoOf(diagnostic.finding);
  out += "{\"file\":";
  AppendJsonString(out, file);
  AppendJsonNumber(out, "line", diagnostic.line);
  AppendJsonNumber(out, "column", diagnostic.column);
  AppendJsonNumber(out, "end_column", diagnostic.end_column);
  out += ",\"severity\":";
  out += ReportedSeverity(diagnostic.finding, warnings_are_errors) == Severity::kError
             ? "\"error\""
             : "\"warning\"";
  out += ",\"name\":";
  AppendJsonString(out, info.name);
  out += ",\"text\":";
  AppendJsonString(out, diagnostic.text);
  if (diagnostic.fixit) {
    out += ",\"fixit\":{\"column\":";
    AppendNumber(out, diagnostic.fixit->column);
    AppendJsonNumber(out, "end_column", diagnostic.fixit->end_column);
    out += ",\"text\":";
    AppendJsonString(out, diagnostic.fixit->text);
    out += '}';
  }
  if (!diagnostic.notes.empty()) {
    out += ",\"notes\":[";
    for (std::size_t i = 0; i < diagnostic.notes.size(); ++i) {
      const Note& note = diagnostic.notes[i];
      if (i != 0) out += ',';
      out += "{\"line\":";
      AppendNumber(out, note.line);
      AppendJsonNumber(out, "column", note.column);
      AppendJsonNumber(out, "end_column", note.end_column);
      out += ",\"text\":";
      AppendJsonString(out, note.text);
      out += '}';
    }
    out += ']';
  }
  out += '}';
}

std::string Summary(std::int64_t errors, std::int64_t warnings) {
  auto counted = [](std::int64_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
  };
  if (errors == 0 && warnings == 0) return "";
  std::string summary;
  if (warnings != 0) summary = counted(warnings, "warning");
  if (errors != 0) summary = counted(errors, "error") + (summary.empty() ? "" : " and " + summary);
  return summary + " generated.";
}

}  // namespace vorncheck
