/*
 * Runs the checker over a whole document and builds a searchable index from what it reports. While
 * the check runs, an observer appends one occurrence for each name it is shown and gives equal
 * names of one family the same id. Analyse then sorts the occurrences by line and column and
 * groups them by id. The look-ups by line use binary search, so they need that sort, and they need
 * the diagnostics in line order as well.
 */
#include "lsp/analysis.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "check/checker.h"

namespace vornls {

namespace {

using vornc::IsLiteral;
using vorncheck::LineFacts;
using vorncheck::Piece;
using vorncheck::Statement;

// Finds std::string keys by string_view, without making a string per look-up.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using NameIds = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

// Collects the names of each line as the check reads it.
class Indexer final : public vorncheck::LineObserver {
 public:
  explicit Indexer(Analysis& analysis) : analysis_(analysis) {}

  void LineRead(std::int64_t line, const LineFacts& facts) override {
    const auto add = [&](OccurrenceKind kind, const Piece& piece) {
      if (!piece.present) return;
      // An end before the start is raised to the start: column 5 with end 4 becomes 5 to 5, so At
      // can still hit the place.
      const int end = std::max(piece.column, piece.EndColumn());
      // A label and the jumps to it share one table and so one id; a variable of the same text
      // gets another.
      const bool label = kind == OccurrenceKind::kLabel || kind == OccurrenceKind::kJump;
      analysis_.occurrences.push_back({kind,
                                       facts.statement,
                                       IdOf(label ? labels_ : variables_, piece.text),
                                       {line, piece.column, end}});
    };
    switch (facts.statement) {
      case Statement::kVar:
      case Statement::kDefchar:
      case Statement::kDefint:
        add(OccurrenceKind::kDeclaration, facts.name);
        break;
      case Statement::kLabel:
        add(OccurrenceKind::kLabel, facts.label);
        break;
      case Statement::kIf:
      case Statement::kIfByte:
        if (facts.left.present && !IsLiteral(facts.left.text))
          add(OccurrenceKind::kOperand, facts.left);
        if (facts.right.present && !IsLiteral(facts.right.text))
          add(OccurrenceKind::kOperand, facts.right);
        break;
      default:
        break;
    }
    // Outside the switch, because look-ups and a jump can come with any statement, also beside the
    // operands of an if.
    for (int i = 0; i < facts.lookup_count; ++i)
      add(OccurrenceKind::kLookup, facts.lookups[static_cast<std::size_t>(i)]);
    if (facts.jumps) add(OccurrenceKind::kJump, facts.label);
  }

 private:
  // The entry of a name in the names of one family, made on its first occurrence.
  std::uint32_t IdOf(NameIds& ids, std::string_view name) {
    const auto found = ids.find(name);
    if (found != ids.end()) return found->second;
    // Read before the name is appended, so the id is its index. Both tables number into this one
    // vector, which keeps their ids apart.
    const auto id = static_cast<std::uint32_t>(analysis_.names.size());
    analysis_.names.emplace_back(name);
    ids.emplace(std::string(name), id);
    return id;
  }

  Analysis& analysis_;
  NameIds variables_;
  NameIds labels_;
};

bool Before(const Span& a, std::int64_t line, int column) {
  return a.line != line ? a.line < line : a.column < column;
}

}  // namespace

const Occurrence* Analysis::At(std::int64_t line, int column) const {
  auto it = std::lower_bound(occurrences.begin(), occurrences.end(), line,
                             [](const Occurrence& o, std::int64_t l) { return o.place.line < l; });
  const Occurrence* best = nullptr;
  for (; it != occurrences.end() && it->place.line == line; ++it) {
    // No break: where places overlap, the one that starts last wins. With 5 to 9 and 8 to 12,
    // column 8 gives the second.
    if (column >= it->place.column && column <= it->place.end_column) best = &*it;
  }
  return best;
}

const vorncheck::Diagnostic* Analysis::Undeclared(const Span& place) const {
  for (const vorncheck::Diagnostic* d : FindingsOn(place.line)) {
    if (d->finding == vorncheck::Finding::kUndefined && d->column == place.column) return d;
  }
  return nullptr;
}

// The pointers lead into diagnostics and hold only until that vector changes or goes.
std::vector<const vorncheck::Diagnostic*> Analysis::FindingsOn(std::int64_t line) const {
  std::vector<const vorncheck::Diagnostic*> found;
  auto it =
      std::lower_bound(diagnostics.begin(), diagnostics.end(), line,
                       [](const vorncheck::Diagnostic& d, std::int64_t l) { return d.line < l; });
  for (; it != diagnostics.end() && it->line == line; ++it) found.push_back(&*it);
  return found;
}

Analysis Analyse(std::string_view name, std::string_view text, const vorncheck::Options& options) {
  Analysis analysis;
  vorncheck::FileCheck check{std::string(name), options};
  Indexer indexer(analysis);
  const vorncheck::CheckResult& result = check.RunOnText(text, &indexer);
  analysis.readable = result.readable;
  analysis.problem = result.problem;
  analysis.diagnostics = result.diagnostics;
  // The lines come in order; within a line, the order of the scans.
  std::stable_sort(analysis.occurrences.begin(), analysis.occurrences.end(),
                   [](const Occurrence& a, const Occurrence& b) {
                     return Before(a.place, b.place.line, b.place.column);
                   });
  // Only after the sort, which would otherwise leave these indexes pointing at other occurrences.
  // Walking in sorted order makes each list ascend by line and column.
  analysis.of_name.resize(analysis.names.size());
  for (std::size_t i = 0; i < analysis.occurrences.size(); ++i) {
    analysis.of_name[analysis.occurrences[i].name].push_back(static_cast<std::uint32_t>(i));
  }
  return analysis;
}

}  // namespace vornls
