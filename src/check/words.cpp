/*
 * Tests and rewrites names and words without keeping any state between calls. The label rules
 * build on one another, from first character to whole name, and the statement search for glued
 * words uses them too. Both statement searches walk vornc::kStatements and return a view of the
 * table's word, empty when none fits.
 */
#include "check/words.h"

#include <algorithm>

#include "check/diagnostics.h"
#include "codegen/catalogue.h"

namespace vorncheck {

namespace {

bool IsLabelStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

}  // namespace

bool OneEditApart(std::string_view a, std::string_view b) {
  // Equal texts leave here, so the same-length scan below must meet a difference and needs no
  // bound.
  if (a == b) return false;
  if (a.size() == b.size()) {
    std::size_t first = 0;
    while (a[first] == b[first]) ++first;
    if (a.substr(first + 1) == b.substr(first + 1)) return true;
    // Two neighbours swapped: "pirnt" and "print" part at index 1, cross there, and agree again
    // from index 3.
    return first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first] &&
           a.substr(first + 2) == b.substr(first + 2);
  }
  // From here a is the longer text, and its first mismatch is the extra character: "prinnt" skips
  // index 4 to match "print".
  if (a.size() + 1 == b.size()) std::swap(a, b);
  if (b.size() + 1 != a.size()) return false;
  std::size_t first = 0;
  while (first < b.size() && a[first] == b[first]) ++first;
  return a.substr(first + 1) == b.substr(first);
}

bool IsLabelChar(unsigned char c) { return IsLabelStart(c) || (c >= '0' && c <= '9'); }

bool IsLabelName(std::string_view name) {
  if (name.empty() || !IsLabelStart(static_cast<unsigned char>(name.front()))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsLabelChar(static_cast<unsigned char>(c)); });
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += Shown(text);
  quoted += '\'';
  return quoted;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string Loosened(std::string_view text) { return Lowered(WithoutTrailingBlanks(text)); }

std::string_view HowTheyDiffer(std::string_view a, std::string_view b) {
  const bool blanks =
      WithoutTrailingBlanks(a).size() != a.size() || WithoutTrailingBlanks(b).size() != b.size();
  // The names loosen to the same, so what still differs without the blanks can only be case.
  const bool letters = WithoutTrailingBlanks(a) != WithoutTrailingBlanks(b);
  if (blanks && letters) return "in case and in trailing blanks";
  return blanks ? "in trailing blanks" : "in case";
}

std::string_view NearStatementWord(std::string_view word) {
  if (word.size() < 3) return {};
  for (const char c : word) {
    if (!((c >= 'a' && c <= 'z') || c == '.')) return {};
  }
  for (const vornc::StatementEntry& statement : vornc::kStatements) {
    const std::string_view candidate = statement.word;
    // The first fitting word in the table's order wins.
    if (candidate.size() >= 3 && OneEditApart(word, candidate)) return candidate;
  }
  return {};
}

std::string_view GluedStatementWord(std::string_view word) {
  std::string_view best;
  for (const vornc::StatementEntry& statement : vornc::kStatements) {
    const std::string_view candidate = statement.word;
    if (word.size() <= candidate.size() || !word.starts_with(candidate)) continue;
    const auto next = static_cast<unsigned char>(word[candidate.size()]);
    // In "let.b;" the dot rules out let, while the semicolon lets let.b through.
    if (IsLabelChar(next) || next == ':' || next >= 128) continue;
    if (candidate.size() > best.size()) best = candidate;
  }
  return best;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsClosedText(std::string_view text) {
  // The size test keeps a lone apostrophe from serving as both ends.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
  std::size_t i = 1;
  while (i < text.size() - 1) {
    if (text[i] != '\'') {
      ++i;
    } else if (i + 1 < text.size() - 1 && text[i + 1] == '\'') {
      i += 2;
    } else {
      return false;
    }
  }
  return i == text.size() - 1;
}

}  // namespace vorncheck
