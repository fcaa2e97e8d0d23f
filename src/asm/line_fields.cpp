#include "asm/line_fields.h"

#include <algorithm>

namespace mcasm {

bool IsCountedText(std::string_view operand, std::size_t& digits) {
  digits = 0;
  while (digits < operand.size() && operand[digits] >= '0' && operand[digits] <= '9') ++digits;
  return digits > 0 && digits <= 3 && digits < operand.size() && operand[digits] == ',';
}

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

// Skips a text or a character constant that begins at pos, in an operand of word; returns
// the position behind it, or pos when none begins there.
std::size_t SkipQuoted(std::string_view operand, std::size_t pos, Word word) {
  char c = operand[pos];
  if ((c == '\'' || c == '"') && word.takes_texts()) {
    ++pos;
    while (pos < operand.size()) {
      if (operand[pos] == c) {
        if (c == '\'' && pos + 1 < operand.size() && operand[pos + 1] == '\'') {
          pos += 2;
          continue;
        }
        return pos + 1;
      }
      ++pos;
    }
    return pos;
  }
  if (c == '\'') {
    // A character constant: the character itself, whatever it is, and a closing apostrophe.
    pos = std::min(pos + 2, operand.size());
    return pos < operand.size() && operand[pos] == '\'' ? pos + 1 : pos;
  }
  return pos;
}

// Where a text of fcc ends: behind its closing delimiter, or behind the count of characters
// that "N," gives.
std::size_t FccEnd(std::string_view operand) {
  if (operand.empty()) return 0;
  std::size_t digits = 0;
  if (IsCountedText(operand, digits)) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < digits; ++i)
      count = count * 10 + static_cast<std::size_t>(operand[i] - '0');
    return std::min(operand.size(), digits + 1 + count);
  }
  std::size_t close = operand.find(operand[0], 1);
  return close == std::string_view::npos ? operand.size() : close + 1;
}

// Where the operand ends in vornc's code line: at a ";" after a blank or TAB (or at its start),
// or at a TAB, outside a text or a character constant; the operand's size when it runs on.
std::size_t CommentStart(std::string_view operand, Word word) {
  if (operand.find(';') == std::string_view::npos && operand.find('\t') == std::string_view::npos)
    return operand.size();
  std::size_t pos = word.directive == Directive::kFcc ? FccEnd(operand) : 0;
  while (pos < operand.size()) {
    char c = operand[pos];
    if (c == '\t' || (c == ';' && (pos == 0 || IsBlank(operand[pos - 1])))) return pos;
    std::size_t behind = SkipQuoted(operand, pos, word);
    pos = behind > pos ? behind : pos + 1;
  }
  return operand.size();
}

// Where the operand ends in the free layout: at a blank or TAB outside a text or a character
// constant (in a list, blanks after a comma belong to it), or at a ";".
std::size_t FreeOperandEnd(std::string_view operand, Word word) {
  if (word.directive == Directive::kListing) return operand.size();  // a title holds blanks
  std::size_t digits = 0;
  if (word.directive == Directive::kFcc && IsCountedText(operand, digits)) return FccEnd(operand);
  std::size_t pos = word.directive == Directive::kFcc ? FccEnd(operand) : 0;
  while (pos < operand.size()) {
    char c = operand[pos];
    if (IsBlank(c)) {
      std::size_t next = SkipBlanks(operand, pos);
      if (!word.takes_list() || operand[pos - 1] != ',' || next == operand.size() ||
          operand[next] == ';')
        return pos;
      pos = next;
      continue;
    }
    if (c == ';') return pos;
    std::size_t behind = SkipQuoted(operand, pos, word);
    pos = behind > pos ? behind : pos + 1;
  }
  return pos;
}

// Whether the instruction takes no operand, so that whatever follows it is a comment.
bool TakesNoOperand(Word word) {
  return word.instruction != nullptr && word.instruction->in(Mode::kInherent).exists();
}

// The operand and comment behind a mnemonic, in the free layout: blanks around it are no part
// of it.
void FreeOperand(std::string_view rest, LineFields& fields) {
  if (TakesNoOperand(fields.word)) return;
  rest = rest.substr(SkipBlanks(rest, 0));
  rest = rest.substr(0, FreeOperandEnd(rest, fields.word));
  fields.operand = rest;
  fields.has_operand = !rest.empty();
}

// The mnemonic from pos on; the two-field form ("LDA A", "CLR B") joins an accumulator's
// letter, a field of its own, to the word before it when they make an instruction (so "CLR A"
// is clra, never clr of a label A). Returns where the mnemonic ends.
std::size_t Mnemonic(std::string_view line, std::size_t pos, LineFields& fields) {
  std::size_t end = SkipWord(line, pos);
  fields.mnemonic = line.substr(pos, end - pos);
  fields.word = LookUpWord(fields.mnemonic);
  if (fields.mnemonic.size() > 3 || fields.word.directive != Directive::kNone) return end;
  std::size_t letter = SkipBlanks(line, end);
  if (letter == end || letter >= line.size() ||
      (letter + 1 < line.size() && !IsBlank(line[letter + 1])))
    return end;
  char accumulator = static_cast<char>(line[letter] | 0x20);
  if (accumulator != 'a' && accumulator != 'b') return end;
  char joined[4] = {};
  fields.mnemonic.copy(joined, fields.mnemonic.size());
  joined[fields.mnemonic.size()] = accumulator;
  Word word = LookUpWord(std::string_view(joined, fields.mnemonic.size() + 1));
  if (word.instruction == nullptr) return end;
  fields.word = word;
  fields.mnemonic = line.substr(pos, letter + 1 - pos);
  return letter + 1;
}

// Mnemonic and operand from pos on, in the free layout.
void FreeFields(std::string_view line, std::size_t pos, LineFields& fields) {
  pos = SkipBlanks(line, pos);
  if (pos < line.size() && line[pos] == ';') return;
  std::size_t end = Mnemonic(line, pos, fields);
  FreeOperand(line.substr(end), fields);
}

// Whether the word at pos is a label that the layout marks as one where it stands: it ends in
// ":", or the next word names a value (equ, "=", set). Sets the label and the fields behind it.
bool MarkedLabel(std::string_view line, std::size_t pos, LineFields& fields) {
  std::size_t end = SkipWord(line, pos);
  std::string_view word = line.substr(pos, end - pos);
  if (std::size_t equals = word.find('='); equals != std::string_view::npos && equals > 0) {
    // "NAME=EXPR" and "*=EXPR", without blanks.
    std::string_view name = word.substr(0, equals);
    if (name != "*" && !IsLabelName(name)) return false;
    fields.label = name;
    fields.mnemonic = word.substr(equals, 1);
    fields.word = LookUpWord(fields.mnemonic);
    FreeOperand(line.substr(pos + equals + 1), fields);
    return true;
  }
  if (word.size() > 1 && word.back() == ':') {
    fields.label = word.substr(0, word.size() - 1);
    FreeFields(line, end, fields);
    return true;
  }
  std::size_t next = SkipBlanks(line, end);
  if (next == end || next == line.size()) return false;
  std::string_view after = line.substr(next, SkipWord(line, next) - next);
  if (after != "=" && !SameWord(after, "equ") && !SameWord(after, "set")) return false;
  fields.label = word;
  FreeFields(line, end, fields);
  return true;
}

// vornc's data line: a name without TAB, TAB, db or dw, then TAB or the end of the line.
bool IsDataLine(std::string_view line, std::size_t tab) {
  if (tab == 0 || tab == std::string_view::npos) return false;
  std::string_view word = line.substr(tab + 1, 2);
  bool data = SameWord(word, "db") || SameWord(word, "dw");
  return data && (line.size() == tab + 3 || line[tab + 3] == '\t');
}

// vornc's label line: no TAB, a blank at its end, and no instruction or directive after its
// first word (nor as its only word).
bool IsLabelLine(std::string_view line, std::size_t tab) {
  if (tab != std::string_view::npos || line.back() != ' ') return false;
  std::size_t end = SkipWord(line, 0);
  std::size_t next = SkipBlanks(line, end);
  if (next == line.size()) return !LookUpWord(line.substr(0, end)).known();
  return !LookUpWord(line.substr(next, SkipWord(line, next) - next)).known();
}

// vornc's code line from the mnemonic at column 2 on: the operand is everything behind the
// TAB that follows the mnemonic, less a comment.
LayoutProblem CodeLine(std::string_view line, std::size_t mnemonic_at, LineFields& fields) {
  std::size_t end = SkipWord(line, mnemonic_at);
  fields.mnemonic = line.substr(mnemonic_at, end - mnemonic_at);
  fields.word = LookUpWord(fields.mnemonic);
  if (end == line.size() || TakesNoOperand(fields.word)) return LayoutProblem::kNone;
  if (line[end] == ' ') {
    fields.mnemonic = {};
    FreeFields(line, mnemonic_at, fields);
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

bool MayHoldWord(std::string_view text, std::string_view lower, std::size_t key) {
  const char letter = lower[key];
  for (char c : {letter, static_cast<char>(letter - 'a' + 'A')}) {
    for (std::size_t pos = text.find(c, key); pos != std::string_view::npos;
         pos = text.find(c, pos + 1)) {
      if (SameWord(text.substr(pos - key, lower.size()), lower)) return true;
    }
  }
  return false;
}

LayoutProblem ReadLineFields(std::string_view line, LineFields& fields, bool column_one_label) {
  fields = LineFields{};
  if (SkipBlanks(line, 0) == line.size()) return LayoutProblem::kNone;
  std::size_t tab = line.find('\t');
  if (IsDataLine(line, tab)) {
    fields.label = line.substr(0, tab);
    return CodeLine(line, tab + 1, fields);
  }
  char first = line.front();
  if (first == '*' || first == ';') {
    // "* = EXPR" sets the location counter; any other line that begins so is a comment.
    std::size_t next = SkipBlanks(line, 1);
    if (first == '*' && next < line.size() && line[next] == '=') MarkedLabel(line, 0, fields);
    return LayoutProblem::kNone;
  }
  if (first == '\t' || first == ' ') {
    // A label that does not stand in column 1 is no mnemonic: it is looked for only behind a
    // word that names none.
    std::size_t word = SkipBlanks(line, 0);
    LayoutProblem problem = LayoutProblem::kNone;
    if (first == ' ') {
      FreeFields(line, 0, fields);
    } else if (line[1] != '\t') {
      problem = CodeLine(line, 1, fields);
    } else if (LookUpWord(line.substr(word, SkipWord(line, word) - word)).known()) {
      FreeFields(line, word, fields);
    } else {
      problem = LayoutProblem::kNoMnemonic;
    }
    if (fields.word.known() || fields.mnemonic.empty()) return problem;
    LineFields marked;
    if (MarkedLabel(line, word, marked)) {
      fields = marked;
      return LayoutProblem::kNone;
    }
    return problem;
  }
  if (IsLabelLine(line, tab)) {
    // A label line: the blank that stood for the source's colon is no part of the label.
    fields.label = line.substr(0, line.size() - 1);
    return LayoutProblem::kNone;
  }
  if (MarkedLabel(line, 0, fields)) return LayoutProblem::kNone;
  if (!column_one_label) {
    FreeFields(line, 0, fields);
    if (fields.word.known()) {
      fields.mnemonic_in_column_one = true;
      return LayoutProblem::kNone;
    }
    fields = LineFields{};
  }
  std::size_t end = SkipWord(line, 0);
  fields.label = line.substr(0, end);
  FreeFields(line, end, fields);
  return LayoutProblem::kNone;
}

}  // namespace mcasm
