/*
 * Splits an assembly line at its first two TABs into views of the caller's text, and tests names
 * against the label characters. The splitter does not call the label tests, so a caller that needs
 * a valid label must check the field itself.
 */
#include "vornsim/line_fields.h"

namespace vornsim {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsLabelStart(char c) { return IsLetter(c) || c == '_' || c == '.'; }

}  // namespace

bool IsLabelChar(char c) { return IsLabelStart(c) || (c >= '0' && c <= '9'); }

bool IsLabelName(std::string_view name) {
  if (name.empty() || !IsLabelStart(name.front())) return false;
  for (char c : name) {
    if (!IsLabelChar(c)) return false;
  }
  return true;
}

const char* ReadLineFields(std::string_view line, LineFields& fields) {
  // Clears what an earlier line left, since operand and has_operand are set only when a second TAB
  // is found.
  fields = LineFields{};
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    // A label line: the blank that stood for the source's colon is no part of the label.
    if (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    fields.label = line;
    return nullptr;
  }
  fields.label = line.substr(0, tab);
  std::string_view rest = line.substr(tab + 1);
  std::size_t second_tab = rest.find('\t');
  // Without a second TAB the count is npos, so the mnemonic takes everything that is left.
  fields.mnemonic = rest.substr(0, second_tab);
  if (second_tab != std::string_view::npos) {
    fields.operand = rest.substr(second_tab + 1);
    fields.has_operand = true;
  }
  if (fields.mnemonic.empty()) return "a TAB with no mnemonic after it";
  if (fields.has_operand && fields.operand.empty()) return "a TAB with no operand after it";
  return nullptr;
}

}  // namespace vornsim
