#include "asm/line_fields.h"


namespace mcasm {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsLabelStart(char c) { return IsLetter(c) || c == '_' || c == '.'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first position from pos on that holds neither a blank nor a TAB.
std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// The first position from pos on that holds a blank or a TAB.
std::size_t SkipWord(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return pos;
}


// Where the comment in an operand begins: a ";" after a blank or TAB (or at its start) that
// stands outside a text or a character constant; the operand's size when there is none.
std::size_t CommentStart(std::string_view operand, Word word) {
  if (operand.find(';') == std::string_view::npos) return operand.size();
  bool texts = word.takes_texts();
  bool fcc = word.directive == Directive::kFcc;
  std::size_t pos = 0;
  if (fcc && !operand.empty()) {
    std::size_t close = operand.find(operand[0], 1);
    pos = close == std::string_view::npos ? operand.size() : close + 1;
  }
  while (pos < operand.size()) {
    char c = operand[pos];
    if (c == ';' && (pos == 0 || IsBlank(operand[pos - 1]))) return pos;
    if (c == '\'' && texts) {
      ++pos;
      while (pos < operand.size() && !(operand[pos] == '\'' && (pos + 1 == operand.size() || operand[pos + 1] != '\''))) {
        pos += operand[pos] == '\'' ? 2 : 1;
      }
    } else if (c == '\'') {
      pos += 1;  // the character itself, whatever it is
    }
    ++pos;
  }
  return operand.size();
}

// The operand and comment behind a mnemonic, in the free layout: blanks at both ends are no
// part of the operand.
void FreeOperand(std::string_view rest, LineFields& fields) {
  rest = rest.substr(SkipBlanks(rest, 0));
  rest = rest.substr(0, CommentStart(rest, fields.word));
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  fields.operand = rest;
  fields.has_operand = !rest.empty();
}

// Mnemonic and operand from pos on, in the free layout.
void FreeFields(std::string_view line, std::size_t pos, LineFields& fields) {
  pos = SkipBlanks(line, pos);
  if (pos < line.size() && line[pos] == ';') return;
  std::size_t end = SkipWord(line, pos);
  fields.mnemonic = line.substr(pos, end - pos);
  fields.word = LookUpWord(fields.mnemonic);
  FreeOperand(line.substr(end), fields);
}

// vornc's data line: a name without TAB, TAB, db or dw, then TAB or the end of the line.
bool IsDataLine(std::string_view line, std::size_t tab) {
  if (tab == 0 || tab == std::string_view::npos) return false;
  std::string_view word = line.substr(tab + 1, 2);
  bool data = SameWord(word, "db") || SameWord(word, "dw");
  return data && (line.size() == tab + 3 || line[tab + 3] == '\t');
}

// vornc's code line from the mnemonic at column 2 on: the operand is everything behind the
// TAB that follows the mnemonic, less a comment.
LayoutProblem CodeLine(std::string_view line, std::size_t mnemonic_at, LineFields& fields) {
  std::size_t end = SkipWord(line, mnemonic_at);
  fields.mnemonic = line.substr(mnemonic_at, end - mnemonic_at);
  fields.word = LookUpWord(fields.mnemonic);
  if (end == line.size()) return LayoutProblem::kNone;
  if (line[end] == ' ') {
    FreeOperand(line.substr(end), fields);
    return LayoutProblem::kNone;
  }
  std::string_view operand = line.substr(end + 1);
  if (operand.empty()) return LayoutProblem::kNoOperand;
  std::size_t comment = CommentStart(operand, fields.word);
  if (comment < operand.size()) {
    operand = operand.substr(0, comment);
    while (!operand.empty() && IsBlank(operand.back())) operand.remove_suffix(1);
  }
  fields.operand = operand;
  fields.has_operand = !operand.empty();
  return LayoutProblem::kNone;
}

}  // namespace

bool IsLabelChar(char c) { return IsLabelStart(c) || (c >= '0' && c <= '9'); }

const char* LayoutMessage(LayoutProblem problem) {
  switch (problem) {
    case LayoutProblem::kNoMnemonic:
      return "a TAB with no mnemonic after it";
    case LayoutProblem::kNoOperand:
      return "a TAB with no operand after it";
    case LayoutProblem::kNone:
      break;
  }
  return "";
}

bool IsLabelName(std::string_view name) {
  if (name.empty() || !IsLabelStart(name.front())) return false;
  for (char c : name) {
    if (!IsLabelChar(c)) return false;
  }
  return true;
}

bool SameWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

LayoutProblem ReadLineFields(std::string_view line, LineFields& fields) {
  fields = LineFields{};
  if (SkipBlanks(line, 0) == line.size()) return LayoutProblem::kNone;
  std::size_t tab = line.find('\t');
  if (IsDataLine(line, tab)) {
    fields.label = line.substr(0, tab);
    return CodeLine(line, tab + 1, fields);
  }
  char first = line.front();
  if (first == '*' || first == ';') return LayoutProblem::kNone;
  if (first == '\t') {
    if (line[1] != '\t') return CodeLine(line, 1, fields);
    std::size_t word = SkipBlanks(line, 1);
    if (!LookUpWord(line.substr(word, SkipWord(line, word) - word)).known()) return LayoutProblem::kNoMnemonic;
    FreeFields(line, word, fields);
    return LayoutProblem::kNone;
  }
  if (first == ' ') {
    FreeFields(line, 0, fields);
    return LayoutProblem::kNone;
  }
  if (tab == std::string_view::npos && line.back() == ' ') {
    // A label line: the blank that stood for the source's colon is no part of the label.
    fields.label = line.substr(0, line.size() - 1);
    return LayoutProblem::kNone;
  }
  std::size_t end = SkipWord(line, 0);
  fields.label = line.substr(0, end);
  FreeFields(line, end, fields);
  return LayoutProblem::kNone;
}

}  // namespace mcasm
