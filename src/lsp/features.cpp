/*
 * Answers an editor's requests (diagnostics, hover, definition, references, symbols, quick fixes)
 * as Language Server Protocol JSON, out of a document's text and its analysis. Refresh has to run
 * after a text change and before the next request, because the places in the analysis fit only the
 * text they were made from. The protocol counts lines and characters from 0, the analysis lines
 * and byte columns from 1; PlaceOf converts on the way in, RangeOf and LineRange on the way out.
 * Requests at a position find the occurrence there and then walk the list of all occurrences with
 * the same name.
 */
#include "lsp/features.h"

#include <algorithm>

#include "check/findings.h"

namespace vornls {

namespace {

using vorncheck::Diagnostic;
using vorncheck::Finding;
using vorncheck::Statement;

// The numbers are the protocol's own values for severities and symbol kinds; a client reads them
// by number.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;
// How many places a hover lists before it only counts.
constexpr std::size_t kMostListed = 8;

std::string Quoted(std::string_view text) {
  std::string quoted = vorncheck::Shown(text);
  quoted.insert(quoted.begin(), '\'');
  quoted.push_back('\'');
  return quoted;
}

// The range of columns column to end_column (from 1, inclusive) of line (from 1).
Range RangeOf(const Text& text, std::int64_t line, int column, int end_column, Encoding encoding) {
  // The start loses 1, the end does not: an inclusive end counted from 1 equals an exclusive end
  // counted from 0. Columns 5 to 7 become 4 to 7. An end before the start gives an empty range, so
  // 5 to 4 becomes 4 to 4, the place of an insertion.
  return {text.PositionAt(line - 1, column - 1, encoding),
          text.PositionAt(line - 1, std::max(end_column, column - 1), encoding)};
}

Range RangeOf(const Text& text, const Span& span, Encoding encoding) {
  return RangeOf(text, span.line, span.column, span.end_column, encoding);
}

// The whole of line (from 1).
Range LineRange(const Text& text, std::int64_t line, Encoding encoding) {
  return {
      text.PositionAt(line - 1, 0, encoding),
      text.PositionAt(line - 1, static_cast<std::int64_t>(text.Line(line - 1).size()), encoding)};
}

Json LocationOf(const Document& document, const Span& span, Encoding encoding) {
  return {{"uri", document.uri}, {"range", ToJson(RangeOf(document.text, span, encoding))}};
}

// The line (from 1) and the column (from 1) of a position; a position behind the line's end
// stands just behind its last character.
std::pair<std::int64_t, int> PlaceOf(const Text& text, Position position, Encoding encoding) {
  // The difference of two byte offsets gives the byte column, whatever encoding the client counts
  // in. The cap keeps the conversion to int in range; a position further along the line is treated
  // as column 1048577.
  const std::size_t start = text.OffsetOf({position.line, 0}, encoding);
  const std::size_t at = text.OffsetOf(position, encoding);
  return {position.line + 1, static_cast<int>(std::min<std::size_t>(at - start, 1 << 20)) + 1};
}

// The occurrence under position or just before it (the cursor behind a name's last character).
const Occurrence* OccurrenceAt(const Document& document, Position position, Encoding encoding) {
  // Lines count from 0 here, so LineCount() is already one too many.
  if (position.line >= document.text.LineCount()) return nullptr;
  const auto [line, column] = PlaceOf(document.text, position, encoding);
  const Occurrence* found = document.analysis.At(line, column);
  // With a name in columns 5 to 7, a cursor just behind it is at column 8: the first try misses
  // and 7 finds it. The order matters where two names touch, since the one that starts at the
  // cursor is preferred.
  return found != nullptr ? found : document.analysis.At(line, column - 1);
}

// Has to split the kinds as the indexer does when it picks a name table, because the hover texts
// rely on a list holding only one family.
bool IsLabel(const Occurrence& occurrence) {
  return occurrence.kind == OccurrenceKind::kLabel || occurrence.kind == OccurrenceKind::kJump;
}

// The occurrences of the same name and family as occurrence.
const std::vector<std::uint32_t>& SameName(const Analysis& analysis, const Occurrence& occurrence) {
  // The list includes the given occurrence itself. The reference points into the analysis and ends
  // with the next Refresh.
  return analysis.of_name[occurrence.name];
}

bool Defines(const Occurrence& occurrence) {
  return occurrence.kind == OccurrenceKind::kDeclaration ||
         occurrence.kind == OccurrenceKind::kLabel;
}

std::string_view DeclarationMeaning(Statement statement) {
  switch (statement) {
    case Statement::kDefint:
      return "a word variable (integer)";
    case Statement::kDefchar:
      return "a byte variable (char)";
    // Asked only for declarations, which the indexer makes from three statements, so this case is
    // var.
    default:
      return "a reserved word, which declares nothing that let and print find";
  }
}

// The lines, in order and each once: "3", "3 and 5", "3, 5 and 9", at most kMostListed.
std::string LineList(std::vector<std::int64_t> lines) {
  // unique drops only neighbouring repeats, which is enough because the callers collect the lines
  // in ascending order.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string list;
  for (std::size_t i = 0; i < lines.size() && i < kMostListed; ++i) {
    // With ten lines the loop stops after eight, all joined by commas, and the tail below adds "
    // and 2 more"; the " and " here is reached only when the whole list fits.
    if (i != 0) list += i + 1 == lines.size() ? " and " : ", ";
    list += std::to_string(lines[i]);
  }
  if (lines.size() > kMostListed)
    list += " and " + std::to_string(lines.size() - kMostListed) + " more";
  return list;
}

// "line 3" or "lines 3 and 5".
std::string Lines(std::vector<std::int64_t> lines) {
  const bool one = std::all_of(lines.begin(), lines.end(),
                               [&](std::int64_t line) { return line == lines.front(); });
  return (one ? "line " : "lines ") + LineList(std::move(lines));
}

std::string Times(std::size_t count) {
  return count == 1 ? "1 time" : std::to_string(count) + " times";
}

std::string VariableHover(const Analysis& analysis, const Occurrence& here) {
  std::string text = "variable " + Quoted(analysis.NameOf(here)) + "\n";
  std::vector<std::int64_t> lookups;
  std::vector<std::int64_t> operands;
  bool any_declaration = false;
  // One pass writes the declarations straight into the text and only collects the other lines,
  // which are worded below according to the kind under the cursor.
  for (const std::uint32_t i : SameName(analysis, here)) {
    const Occurrence& o = analysis.occurrences[i];
    if (o.kind == OccurrenceKind::kLookup) lookups.push_back(o.place.line);
    if (o.kind == OccurrenceKind::kOperand) operands.push_back(o.place.line);
    if (o.kind != OccurrenceKind::kDeclaration) continue;
    any_declaration = true;
    text += std::string(vorncheck::StatementWordOf(o.statement)) + " at line " +
            std::to_string(o.place.line) + ": " + std::string(DeclarationMeaning(o.statement)) +
            "\n";
  }
  if (!any_declaration) text += "no line declares it\n";
  switch (here.kind) {
    case OccurrenceKind::kLookup:
      // any_declaration cannot answer this, as it is also set by a declaration further down or by
      // a var. The checker's finding at the start of this look-up decides instead.
      if (const Diagnostic* undefined = analysis.Undeclared(here.place)) {
        text +=
            "declared at this point: no, vornc finds no defint or defchar of it above this line";
        for (const vorncheck::Note& note : undefined->notes)
          text += "\nline " + std::to_string(note.line) + ": " + note.text;
      } else {
        text += "declared at this point: yes";
      }
      break;
    case OccurrenceKind::kOperand:
      text +=
          any_declaration
              ? "if and if.b look nothing up: the assembler finds its data line"
              : "if and if.b look nothing up, and the assembler finds no data line of this name";
      break;
    // Only declarations come here, since HoverAt sends labels and jumps to LabelHover.
    default:
      text += lookups.empty() ? "looked up by no line" : "looked up at " + Lines(lookups);
      if (!operands.empty()) {
        text += ", compared by if at " + Lines(operands);
      }
      break;
  }
  return text;
}

std::string LabelHover(const Analysis& analysis, const Occurrence& here) {
  std::vector<std::int64_t> defined;
  std::vector<std::int64_t> jumps;
  for (const std::uint32_t i : SameName(analysis, here)) {
    // Label names have a table of their own, so an occurrence that is not a label line is a jump.
    const Occurrence& o = analysis.occurrences[i];
    (o.kind == OccurrenceKind::kLabel ? defined : jumps).push_back(o.place.line);
  }
  std::string text = "label " + Quoted(analysis.NameOf(here)) + "\n";
  if (defined.empty()) {
    text += "no line defines it\n";
  } else {
    text += "defined at " + Lines(defined);
    text += defined.size() > 1 ? " (more than once, which the assembler refuses)\n" : "\n";
  }
  text += "jumped to " + Times(jumps.size());
  if (!jumps.empty()) text += ", from " + Lines(jumps);
  return text;
}

// The title of the fix of a finding.
std::string FixTitle(const Diagnostic& d, std::string_view line) {
  // The finding must have a fix; CodeActionsIn skips those without one before it asks for a title.
  const vorncheck::FixIt& fix = *d.fixit;
  const auto from = static_cast<std::size_t>(std::max(fix.column - 1, 0));
  // Columns 3 to 5 take three bytes from offset 2. A fix that starts behind the line's end has no
  // old text, and the test also keeps substr from throwing there.
  const std::string_view old =
      from < line.size()
          ? line.substr(from,
                        static_cast<std::size_t>(std::max(fix.end_column - fix.column + 1, 0)))
          : std::string_view{};
  switch (d.finding) {
    case Finding::kTab:
      return "Write a blank for the TAB";
    case Finding::kBom:
      return "Remove the byte-order mark";
    default:
      break;
  }
  // An end before the start marks a pure insertion. This is tested before the removal, because
  // there is no old text to name.
  if (fix.end_column < fix.column) return "Insert " + Quoted(fix.text);
  if (fix.text.empty()) return "Remove " + Quoted(old);
  return "Write " + Quoted(fix.text) + " for " + Quoted(old);
}

Json DiagnosticJson(const Document& document, const Diagnostic& d,
                    const vorncheck::Options& options, Encoding encoding) {
  const Text& text = document.text;
  const bool error = vorncheck::ReportedSeverity(d.finding, options.warnings_are_errors) ==
                     vorncheck::Severity::kError;
  Json out = {{"range", ToJson(RangeOf(text, d.line, d.column, d.end_column, encoding))},
              {"severity", error ? kSeverityError : kSeverityWarning},
              {"code", std::string(vorncheck::InfoOf(d.finding).name)},
              {"source", "vorncheck"},
              {"message", d.text}};
  Json related = Json::array();
  // The protocol has one list for both kinds, so the notes come first and the related places
  // follow. The key is left out when there are none.
  for (const auto* notes : {&d.notes, &d.related}) {
    for (const vorncheck::Note& note : *notes) {
      related.push_back(
          {{"location", LocationOf(document, {note.line, note.column, note.end_column}, encoding)},
           {"message", note.text}});
    }
  }
  if (!related.empty()) out["relatedInformation"] = std::move(related);
  return out;
}

}  // namespace

void Refresh(Document& document, const vorncheck::Options& options) {
  document.analysis = {};  // the old index goes first, so that two are never held at once
  // The uri stands in as the file name that the check is given.
  document.analysis = Analyse(document.uri, document.text.Bytes(), options);
}

Json DiagnosticsOf(const Document& document, const vorncheck::Options& options, Encoding encoding) {
  Json list = Json::array();
  const auto& diagnostics = document.analysis.diagnostics;
  for (std::size_t i = 0; i < diagnostics.size() && i < kMostDiagnostics; ++i) {
    list.push_back(DiagnosticJson(document, diagnostics[i], options, encoding));
  }
  if (diagnostics.size() > kMostDiagnostics) {
    // The first finding left out. The size test above guarantees that it exists, and its line is
    // where the summary is shown; with three findings over the limit the message starts with 3.
    const Diagnostic& last = diagnostics[kMostDiagnostics];
    list.push_back(
        {{"range", ToJson(LineRange(document.text, last.line, encoding))},
         {"severity", kSeverityInformation},
         {"source", "vorncheck"},
         {"message", std::to_string(diagnostics.size() - kMostDiagnostics) +
                         " more findings from here on are not shown; vorncheck lists them all"}});
  }
  if (!document.analysis.readable) {
    list.push_back(
        {{"range", ToJson(LineRange(document.text, 1, encoding))},
         {"severity", kSeverityError},
         {"source", "vorncheck"},
         {"message", "the document could not be checked: " + document.analysis.problem}});
  }
  // The version tells the client which state of the text these places belong to.
  return {{"uri", document.uri}, {"version", document.version}, {"diagnostics", std::move(list)}};
}

Json HoverAt(const Document& document, Position position, Encoding encoding) {
  // OccurrenceAt makes the same test, but the whole-line range below needs a line that exists even
  // when no name is found.
  if (position.line >= document.text.LineCount()) return nullptr;
  const Occurrence* here = OccurrenceAt(document, position, encoding);
  std::string text;
  // The whole line is the range when only a leftover finding has something to say; a name under
  // the cursor narrows it.
  Range range = LineRange(document.text, position.line + 1, encoding);
  if (here != nullptr) {
    text = IsLabel(*here) ? LabelHover(document.analysis, *here)
                          : VariableHover(document.analysis, *here);
    range = RangeOf(document.text, here->place, encoding);
  }
  // Looked for on the whole line, so the text also appears when the cursor is not on a name. After
  // a name's text it is set off by an empty line.
  for (const Diagnostic* d : document.analysis.FindingsOn(position.line + 1)) {
    if (d->finding != Finding::kLeftover) continue;
    if (!text.empty()) text += "\n\n";
    text += "this line reads behind its end: " + d->text;
  }
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", ToJson(range)}};
}

Json DefinitionAt(const Document& document, Position position, Encoding encoding) {
  const Occurrence* here = OccurrenceAt(document, position, encoding);
  if (here == nullptr) return nullptr;
  Json locations = Json::array();
  for (const std::uint32_t i : SameName(document.analysis, *here)) {
    const Occurrence& o = document.analysis.occurrences[i];
    // There may be several: a label defined twice gives both places, and the client lets the user
    // choose.
    if (Defines(o)) locations.push_back(LocationOf(document, o.place, encoding));
  }
  // A name that is only used gives null here, while ReferencesAt answers an empty list when a
  // known name has nothing to show.
  if (locations.empty()) return nullptr;
  return locations;
}

Json ReferencesAt(const Document& document, Position position, bool with_declarations,
                  Encoding encoding) {
  const Occurrence* here = OccurrenceAt(document, position, encoding);
  if (here == nullptr) return nullptr;
  Json locations = Json::array();
  for (const std::uint32_t i : SameName(document.analysis, *here)) {
    const Occurrence& o = document.analysis.occurrences[i];
    // Leaving out the declarations also leaves out label lines, since Defines covers both.
    if (with_declarations || !Defines(o))
      locations.push_back(LocationOf(document, o.place, encoding));
  }
  return locations;
}

Json SymbolsOf(const Document& document, Encoding encoding) {
  Json symbols = Json::array();
  // Occurrences are sorted by place, so the outline follows the text. A name declared twice
  // appears twice.
  for (const Occurrence& o : document.analysis.occurrences) {
    if (!Defines(o)) continue;
    const bool label = o.kind == OccurrenceKind::kLabel;
    std::string name = document.analysis.NameOf(o);
    // A name the outline would show as nothing, or with invisible blanks, is shown quoted.
    if (name.empty() || name.find_first_of(" \t") != std::string::npos ||
        std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
      name = Quoted(name);
    }
    // The protocol wants selectionRange inside range, hence the whole line for one and the name
    // alone for the other.
    symbols.push_back({{"name", name},
                       {"detail", label ? std::string("label")
                                        : std::string(vorncheck::StatementWordOf(o.statement))},
                       {"kind", label ? kSymbolFunction : kSymbolVariable},
                       {"range", ToJson(LineRange(document.text, o.place.line, encoding))},
                       {"selectionRange", ToJson(RangeOf(document.text, o.place, encoding))}});
  }
  return symbols;
}

Json CodeActionsIn(const Document& document, const Range& range, const vorncheck::Options& options,
                   Encoding encoding) {
  Json actions = Json::array();
  const std::int64_t first = range.start.line + 1;
  const std::int64_t last = std::max(range.end.line, range.start.line) + 1;
  for (const Diagnostic& d : document.analysis.diagnostics) {
    // Only lines are compared, so a fix is offered wherever the cursor stands on the finding's
    // line. Findings beyond the limit of DiagnosticsOf are offered too.
    if (d.line < first || d.line > last || !d.fixit) continue;
    const vorncheck::FixIt& fix = *d.fixit;
    // The edit uses the columns of the fix, which can differ from those the finding marks, but the
    // line of the finding.
    const Json edit = {
        {"range", ToJson(RangeOf(document.text, d.line, fix.column, fix.end_column, encoding))},
        {"newText", fix.text}};
    // The finding is built by the same function as in DiagnosticsOf, so the client can match the
    // action to the diagnostic it already shows.
    actions.push_back(
        {{"title", FixTitle(d, document.text.Line(d.line - 1))},
         {"kind", "quickfix"},
         {"isPreferred", true},
         {"diagnostics", Json::array({DiagnosticJson(document, d, options, encoding)})},
         {"edit", {{"changes", {{document.uri, Json::array({edit})}}}}}});
  }
  return actions;
}

}  // namespace vornls
