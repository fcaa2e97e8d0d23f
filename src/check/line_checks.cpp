// The checks of one line, run as it ends while the line buffer still holds it.
#include "check/check_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include "check/words.h"
#include "variables/variable_table.h"

namespace vorncheck {

using vornc::LineBuffer;

namespace {

// The label a label text becomes in the assembly: "L" and the text. (Built by appending: g++
// -O3 takes the insertion of "L" + a string for an overlapping copy.)
std::string AssemblyLabel(std::string_view text) {
  std::string label = "L";
  label += text;
  return label;
}

// What owns a column that a scan read behind the line, besides the number of the line that
// left it there.
constexpr std::int64_t kNoLine = 0;         // code 0 where no line reached
constexpr std::int64_t kGuardCode = -1;     // the guard code 1 at 256
constexpr std::int64_t kBeyondBuffer = -2;  // code 0 beyond the line buffer

}  // namespace

// Marks the declared names the line uses: those it looks up, and the operands of if.
void FileCheck::State::NoteUses() {
  const auto use = [&](const Piece& piece) {
    if (!piece.present) return;
    auto found = declarations_.find(std::string_view(piece.text));
    if (found != declarations_.end()) found->second.used = true;
  };
  for (int i = 0; i < facts_.lookup_count; ++i) use(facts_.lookups[static_cast<std::size_t>(i)]);
  use(facts_.left);
  use(facts_.right);
}

void FileCheck::State::CheckPassedOver() {
  const Piece& word = facts_.first_word;
  if (word.column > facts_.length) return;  // an empty line or one of blanks
  const std::string_view text = word.text;
  const Place place = PlaceOf(word);
  const std::string passed = ": the line is passed over";
  if (line_ == 1 && text.starts_with(kByteOrderMark)) {
    const std::string_view rest = text.substr(kByteOrderMark.size());
    if (IsStatementWord(rest) || rest.ends_with(':')) {
      if (!options_.Enabled(Finding::kBom)) return;
      Diagnostic& d = AddDiagnostic(
          Finding::kBom, PlaceOf(1, 3),
          "the file begins with a UTF-8 byte-order mark, which vornc takes into the first word " +
              Quoted(text) + passed);
      d.fixit = FixIt{1, 3, ""};
    }
    return;
  }
  if (text.front() == '\t') {
    const std::size_t tabs = text.find_first_not_of('\t');
    const std::string_view rest =
        tabs == std::string_view::npos ? std::string_view{} : text.substr(tabs);
    if (IsStatementWord(rest) || IsStatementWord(Lowered(rest)) ||
        !GluedStatementWord(rest).empty()) {
      if (!options_.Enabled(Finding::kTab)) return;
      Diagnostic& d = AddDiagnostic(
          Finding::kTab, PlaceOf(word.column, word.column + static_cast<int>(tabs) - 1),
          "a TAB is no blank: the first word is " + Quoted(text) + passed);
      d.fixit =
          FixIt{word.column, word.column + static_cast<int>(tabs) - 1, std::string(tabs, ' ')};
    }
    return;
  }
  if (AllDigits(text)) {
    const int saved = vornc::Cursor;
    vornc::ScanWord(saved, ' ');
    const vornc::LinePiece next = vornc::Token;
    if (vornc::Cursor - 1 > facts_.length + 1 ||
        !(IsStatementWord(next) || IsStatementWord(Lowered(next))))
      return;
    // The word may lie where the source reader holds the line rather than in the line buffer.
    const int next_column = vornc::PiecePosition(next);
    if (!options_.Enabled(Finding::kLineNumber)) return;
    Diagnostic& d =
        AddDiagnostic(Finding::kLineNumber, place,
                      "VORN BASIC has no line numbers: the first word is " + Quoted(text) + passed);
    d.fixit = FixIt{word.column, next_column - 1, ""};
    return;
  }
  const std::string lowered = Lowered(text);
  if (lowered != text && IsStatementWord(lowered)) {
    if (!options_.Enabled(Finding::kCase)) return;
    Diagnostic& d = AddDiagnostic(
        Finding::kCase, place,
        Quoted(text) + " is no statement word, since statement words are in lower case" + passed);
    d.fixit = FixIt{word.column, word.EndColumn(), lowered};
    return;
  }
  const std::string_view glued = GluedStatementWord(text);
  if (!glued.empty()) {
    const int after = word.column + static_cast<int>(glued.size());
    const std::string_view rest = text.substr(glued.size());
    if (rest.front() == '\t') {
      if (!options_.Enabled(Finding::kTab)) return;
      Diagnostic& d =
          AddDiagnostic(Finding::kTab, PlaceOf(after, after),
                        "a TAB is no blank: the first word is " + Quoted(text) + passed);
      d.fixit = FixIt{after, after, " "};
      return;
    }
    if (!options_.Enabled(Finding::kNearMiss)) return;
    Diagnostic& d = AddDiagnostic(Finding::kNearMiss, place,
                                  Quoted(text) + " is no statement word: " + Quoted(glued) +
                                      " must be followed by a blank or end the line" + passed);
    // A lone ';' behind a statement that reads nothing more is dropped; otherwise a blank goes in.
    const bool reads_nothing = glued == "end" || glued == "stop" || glued == "return";
    if (rest == ";" && reads_nothing) {
      d.fixit = FixIt{after, after, ""};
    } else {
      d.fixit = FixIt{after, after - 1, " "};
    }
    return;
  }
  const std::string_view near = NearStatementWord(text);
  if (!near.empty()) {
    if (!options_.Enabled(Finding::kNearMiss)) return;
    Diagnostic& d = AddDiagnostic(
        Finding::kNearMiss, place,
        Quoted(text) + " is no statement word" + passed + " (did you mean " + Quoted(near) + "?)");
    d.fixit = FixIt{word.column, word.EndColumn(), std::string(near)};
    return;
  }
  CheckNearLabel(word);
}

void FileCheck::State::CheckDeclaration() {
  const Piece& name = facts_.name;
  if (IsLabelName(name.text)) return;
  const std::string_view trimmed = WithoutTrailingBlanks(name.text);
  std::string text = "the declared name " + Quoted(name.text) + " cannot be an assembler label";
  Diagnostic* d = nullptr;
  if (trimmed.size() != name.text.size() && IsLabelName(trimmed)) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name),
                       text + ": it takes in the blank before ';', which is part of the name");
    const int first_blank = name.column + static_cast<int>(trimmed.size());
    d->fixit = FixIt{first_blank, name.EndColumn(), ""};
  } else if (name.text.find(' ') != std::string_view::npos) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it holds a blank");
  } else if (name.text.find(';') != std::string_view::npos) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it holds a ';'");
  } else if (name.text.front() >= '0' && name.text.front() <= '9') {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it begins with a digit");
  } else {
    d = &AddDiagnostic(
        Finding::kBadName, PlaceOf(name),
        text + ": a label is a letter, '_' or '.' followed by letters, digits, '_' and '.'");
  }
}

void FileCheck::State::CheckLabelLine() {
  const Piece& label = facts_.label;
  const vornc::LinePiece text = label.text;
  const Place place = PlaceOf(facts_.first_word);
  if (!IsLabelName(AssemblyLabel(text))) {
    AddDiagnostic(Finding::kBadName, place,
                  "the label " + Quoted(text) + " becomes " + Quoted(AssemblyLabel(text)) +
                      ", which the assembler cannot take as a label");
  }
  Defer(PendingLabel::Kind::kDefinition, text, place);
}

void FileCheck::State::CheckJump() {
  Defer(PendingLabel::Kind::kJump, facts_.label.text, PlaceOf(facts_.label));
}

void FileCheck::State::Defer(PendingLabel::Kind kind, vornc::LinePiece text, Place place) {
  // The oldest waiting one goes to the table first, which frees its place for this one.
  PendingLabel& pending = pending_[next_pending_];
  Settle(pending);
  next_pending_ = (next_pending_ + 1) % pending_.size();
  pending.kind = kind;
  pending.size = std::min(text.size(), pending.characters.size());
  // A short label is copied as a whole block from the piece and its slack: a copy of a size
  // not known here is a slow string move.
  if (pending.size <= vornc::kPieceSlack) {
    std::memcpy(pending.characters.data(), text.data(), vornc::kPieceSlack);
  } else {
    std::memcpy(pending.characters.data(), text.data(), pending.size);
  }
  pending.place = place;
  pending.hash = LabelTable<Label>::Hash(text);
  pending.key = LabelTable<Label>::KeyOf(text);
  labels_.Prefetch(pending.hash);
}

void FileCheck::State::Settle() {
  for (std::size_t i = 0; i < pending_.size(); ++i)
    Settle(pending_[(next_pending_ + i) % pending_.size()]);
}

// The table's part of a waiting label line or jump: a label defined twice, or a jump to a
// label not defined yet.
void FileCheck::State::Settle(PendingLabel& pending) {
  const PendingLabel::Kind kind = pending.kind;
  if (kind == PendingLabel::Kind::kNone) return;
  pending.kind = PendingLabel::Kind::kNone;
  const LabelTable<Label>::Id id = labels_.Intern(pending.Text(), pending.hash, pending.key);
  if (kind == PendingLabel::Kind::kDefinition) {
    if (labels_.Marked(id)) {
      Diagnostic& d = AddDiagnostic(Finding::kDuplicateLabel, pending.place,
                                    "the label " + Quoted(pending.Text()) + " is defined twice");
      d.notes.push_back(NoteAt(labels_[id].defined, "first defined here", shown_lines_));
      return;
    }
    labels_[id].defined = pending.place;
    labels_.Mark(id);
    return;
  }
  if (labels_.Marked(id)) return;
  // Before the list grows, the jumps whose labels are defined by now leave it: it holds no more
  // than the jumps still waiting for their labels, twice over. When fewer than half leave, the
  // room doubles, so that the next such pass comes only after as many jumps again as the list
  // then holds (a pass at every few jumps made a long program's check quadratic).
  if (forward_jumps_.size() == forward_jumps_.capacity()) {
    std::erase_if(forward_jumps_,
                  [&](const ForwardJump& jump) { return labels_.Marked(jump.label); });
    if (forward_jumps_.size() > forward_jumps_.capacity() / 2)
      forward_jumps_.reserve(2 * forward_jumps_.capacity());
  }
  forward_jumps_.push_back({id, pending.place});
}

void FileCheck::State::CheckText() {
  // The usual text: quotes at both ends and none, nor an apostrophe, between them.
  const std::string_view source = facts_.text.text;
  if (source.size() >= 2 && source.back() == '"' &&
      source.substr(1, source.size() - 2).find_first_of("\"'") == std::string_view::npos) {
    return;
  }
  std::string turned(source);
  std::replace(turned.begin(), turned.end(), '"', '\'');
  if (IsClosedText(turned)) return;
  const Piece& text = facts_.text;
  std::string why;
  const std::size_t closing = turned.find('\'', 1);
  if (closing == std::string::npos) {
    why = "it has no closing quote before the ';' or the end of the line";
  } else if (closing + 1 < turned.size() && turned[closing + 1] != '\'' &&
             WithoutTrailingBlanks(turned).size() == closing + 1) {
    why = "the blank between the text and ';' is part of it";
  } else {
    why = "an apostrophe inside it ends it early (write '' for one)";
  }
  AddDiagnostic(
      Finding::kUnclosedText, PlaceOf(text),
      "vornc writes the text as " + Quoted(turned) + ", which the assembler cannot close: " + why);
}

void FileCheck::State::CheckCondition() {
  if (options_.Enabled(Finding::kBlankInName) && facts_.left.column <= facts_.length &&
      facts_.left.text.back() == ' ') {
    Add(Finding::kBlankInName, PlaceOf(facts_.left),
        "the left operand " + Quoted(facts_.left.text) + " takes in the blank before '.'");
  }
  const Piece& relation = facts_.relation;
  if (relation.column <= facts_.length && !IsRelation(relation.text)) {
    const std::string_view trimmed = WithoutTrailingBlanks(relation.text);
    if (trimmed.size() != relation.text.size() && IsRelation(trimmed)) {
      Add(Finding::kBlankInName, PlaceOf(relation),
          "the relation " + Quoted(relation.text) +
              " takes in the blank before '.', so it is none of the six and the jump is always "
              "made");
    } else {
      Add(Finding::kRelation, PlaceOf(relation),
          Quoted(relation.text) +
              " is none of the relations = < > <= >= <>: no skip branch is written, and the jump "
              "is always made");
    }
  }
  const Piece& word = facts_.jump_word;
  if (word.column <= facts_.length && word.text != "goto" && word.text != "gosub") {
    Add(Finding::kJumpWord, PlaceOf(word),
        Quoted(word.text) +
            " is neither 'goto' nor 'gosub': the comparison is written, and no jump");
  }
}

// Another character than '+' or '-' between the operands of let calls no routine. A blank
// there makes the rest a name, which the look-up reports; one behind the line is a leftover.
void FileCheck::State::CheckOperator() {
  const unsigned char c = facts_.operator_char;
  if (c == ';' || c == '+' || c == '-' || c == ' ' || facts_.operator_column > facts_.length)
    return;
  Add(Finding::kOperator, PlaceOf(facts_.operator_column, facts_.operator_column),
      Quoted(std::string(1, static_cast<char>(c))) +
          " is neither '+' nor '-': no routine is called, and the target gets the second operand");
}

void FileCheck::State::CheckLiteral() {
  const Piece& literal = facts_.literal;
  if (literal.column > facts_.length || literal.text.back() != ' ') return;
  Add(Finding::kBlankInName, PlaceOf(literal),
      "the literal " + Quoted(literal.text) + " takes in the blank before ';' and is written so");
}

namespace {

// The most a literal holds for the width its statement stores or compares.
constexpr std::uint64_t kWordMost = 65535;
constexpr std::uint64_t kByteMost = 255;

// The value of decimal or hexadecimal digits, held at a bound far above 16 bits.
std::uint64_t ValueOf(std::string_view digits, int base) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = std::min<std::uint64_t>(
        value * static_cast<unsigned>(base) + static_cast<unsigned>(digit), 1ULL << 40);
  }
  return value;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

}  // namespace

// A literal operand goes to the assembler as "#" and its text, which the assembler reads as an
// expression of decimal numbers: other digits, letters and marks it cannot read, and a number
// beyond the width of the statement it refuses. A literal that goes on with + - * / is an
// expression the assembler works out, and is left alone.
void FileCheck::State::CheckLiteralValue(const Piece& literal, bool byte) {
  if (!literal.present || literal.column > facts_.length) return;
  const std::string_view text = literal.text;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const std::uint64_t most = byte ? kByteMost : kWordMost;
  if (digits == text.size()) {
    const std::uint64_t value = ValueOf(text, 10);
    if (value <= most) return;
    const Place place = PlaceOf(literal);
    const std::string width = byte ? "a byte (up to 255)" : "a word (up to 65535)";
    std::string shown = value >= (1ULL << 40) ? "beyond 16 bits" : std::to_string(value);
    Diagnostic& d =
        AddDiagnostic(Finding::kLiteral, place,
                      "the literal " + Quoted(text) + " is " + shown + ", which does not fit in " +
                          width + ": the assembler refuses it");
    if (value < (1ULL << 40)) {
      const std::uint64_t kept = value & most;
      d.notes.push_back({place.line, place.column, place.end_column,
                         std::string("crasm keeps its low ") + (byte ? "8" : "16") + " bits, " +
                             std::to_string(kept) + ", with only a warning"});
    }
    return;
  }
  const char stop = text[digits];
  if (stop == '+' || stop == '-' || stop == '*' || stop == '/') return;
  if (stop == ' ') return;  // the blank before ';', which blank-in-name reports
  const Place place = PlaceOf(literal);
  std::string message =
      "vornc writes the literal " + Quoted(text) + " as " + Quoted("#" + std::string(text)) +
      ", which the assembler cannot read: a literal is a whole number in decimal digits";
  std::optional<FixIt> fixit;
  std::vector<Note> crasm_notes;
  const std::string_view hex = text.substr(std::min<std::size_t>(2, text.size()));
  if (digits == 1 && (stop == 'x' || stop == 'X') && !hex.empty() &&
      std::all_of(hex.begin(), hex.end(), IsHexDigit)) {
    const std::uint64_t value = ValueOf(hex, 16);
    if (value <= most) {
      const std::string decimal = "0" + std::to_string(value);
      message += " (" + Quoted(text) + " in decimal is " + Quoted(decimal) + ")";
      fixit = FixIt{literal.column, literal.EndColumn(), decimal};
    }
    crasm_notes.push_back(
        {place.line, place.column, place.end_column,
         "crasm reads it as hexadecimal, " +
             (value >= (1ULL << 40) ? std::string("beyond 16 bits") : std::to_string(value))});
  } else if (stop == ':' && digits + 1 == text.size()) {
    message += " (a ':' where ';' was meant?)";
    fixit = FixIt{literal.column + static_cast<int>(digits),
                  literal.column + static_cast<int>(digits), ";"};
  } else if (stop == ',' || stop == '.') {
    message += " (" + Quoted(std::string(1, stop)) + " is no decimal point)";
  }
  Diagnostic& d = AddDiagnostic(Finding::kLiteral, place, std::move(message));
  d.fixit = std::move(fixit);
  d.notes = std::move(crasm_notes);
}

// The operands of if and if.b are written as they stand, without a look-up: a name that no
// line declares becomes an operand the assembler finds no label for. Those not declared above
// are kept; the report drops the ones a line below declares.
void FileCheck::State::CheckOperands() {
  const auto keep = [&](const Piece& piece) {
    // The compiler's own table answers for the usual operand, a word or byte declared above.
    if (!piece.present || piece.column > facts_.length || vornc::IsDeclared(piece.text)) return;
    if (!IsLabelName(piece.text) ||
        declarations_.find(std::string_view(piece.text)) != declarations_.end())
      return;
    operands_.push_back({PlaceOf(piece), std::string(piece.text), facts_.statement});
  };
  keep(facts_.left);
  if (!vornc::IsLiteral(facts_.right.text)) keep(facts_.right);
}

// What a line holds behind its statement is never read: a statement or a label there is
// dropped. rest is the column where the statement's reading ended, behind its ';' when the
// reading ended on one.
void FileCheck::State::CheckDropped(int rest) {
  const Statement statement = facts_.statement;
  std::string behind;
  if (statement == Statement::kLabel || statement == Statement::kEnd ||
      statement == Statement::kStop) {
    rest = facts_.first_word.EndColumn() + 1;
  } else if (rest - 1 > facts_.length || LineBuffer.at[static_cast<std::size_t>(rest - 1)] != ';') {
    return;
  }
  int first = rest;
  while (first <= facts_.length && LineBuffer.at[static_cast<std::size_t>(first)] == ' ') ++first;
  if (first > facts_.length) return;
  int end = first;
  while (end <= facts_.length && LineBuffer.at[static_cast<std::size_t>(end)] != ' ') ++end;
  const std::string_view line = StoredLine();
  const std::string_view word =
      line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(end - first));
  const bool label = word.size() >= 2 && word.back() == ':' &&
                     IsLabelName(AssemblyLabel(word.substr(0, word.size() - 1)));
  std::string_view statement_word = word;
  if (!IsStatementWord(word) && !label) {
    statement_word = GluedStatementWord(word);
    if (statement_word.empty()) return;
  }
  const int last = static_cast<int>(WithoutTrailingBlanks(line).size());
  std::string text;
  if (statement == Statement::kLabel) {
    text = "vornc writes the label line " + Quoted(AssemblyLabel(facts_.label.text) + " ") +
           " and reads nothing more of the line";
  } else if (statement == Statement::kEnd || statement == Statement::kStop) {
    text = "vornc reads nothing behind " + Quoted(StatementWordOf(statement));
  } else {
    text = "vornc reads nothing behind the ';' that ends " + Quoted(StatementWordOf(statement));
  }
  text += ": " + (label ? "the label " + Quoted(word) : Quoted(statement_word)) +
          " here is dropped (put it on a line of its own)";
  Add(Finding::kDroppedStatement, PlaceOf(first, last), std::move(text));
}

// A label text with blanks before its colon ("loop :"), or a colon that does not end the first
// word ("loop:print"): the line is passed over, and a jump to the label finds none.
void FileCheck::State::CheckNearLabel(const Piece& word) {
  const std::string_view text = word.text;
  const int after = word.EndColumn() + 1;
  if (text.back() != ':' && IsLabelName(AssemblyLabel(text))) {
    int colon = after;
    while (colon <= facts_.length && LineBuffer.at[static_cast<std::size_t>(colon)] == ' ') ++colon;
    if (colon > facts_.length || LineBuffer.at[static_cast<std::size_t>(colon)] != ':') return;
    near_labels_.try_emplace(text, PlaceOf(word));
    if (!options_.Enabled(Finding::kNearLabel)) return;
    Diagnostic& d = AddDiagnostic(Finding::kNearLabel, PlaceOf(word.column, colon),
                                  "a label's colon must end its word: " + Quoted(text) +
                                      " is followed by a blank, and the line is passed over");
    d.fixit = FixIt{after, colon - 1, ""};
    return;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return;
  const std::string_view label = text.substr(0, colon);
  if (!IsLabelName(AssemblyLabel(label))) return;
  near_labels_.try_emplace(label, PlaceOf(word));
  std::string message =
      Quoted(text) +
      " is no label line, since a label's colon must end the first word: the line is passed over";
  const std::string_view rest = text.substr(colon + 1);
  const std::string_view glued = GluedStatementWord(rest);
  if (IsStatementWord(rest) || !glued.empty()) {
    message += " (put " + Quoted(IsStatementWord(rest) ? rest : glued) + " on a line of its own)";
  }
  Add(Finding::kNearLabel, PlaceOf(word), std::move(message));
}

// The columns as ranges: "9-10, 12".
std::string ColumnList(const std::vector<int>& columns) {
  std::string list;
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t j = i;
    while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
    if (!list.empty()) list += ", ";
    list += std::to_string(columns[i]);
    if (j != i) {
      list += '-';
      list += std::to_string(columns[j]);
    }
    i = j + 1;
  }
  return (columns.size() == 1 ? "column " : "columns ") + list;
}

// The columns (sorted) that a scan read behind the line, grouped by what left them there, each
// group where its first column stands: "'AB' left at 9-10 by line 3, code 0 at 12, where no
// line reached".
std::string FileCheck::State::ReadsBehindLine(const std::vector<int>& read,
                                              std::vector<Note>& related) const {
  std::vector<std::pair<std::int64_t, std::vector<int>>> by_owner;
  for (const int column : read) {
    const std::int64_t owner = column <= vornc::kLineCapacity       ? origins_.LeftBy(column)
                               : column == vornc::kLineCapacity + 1 ? kGuardCode
                                                                    : kBeyondBuffer;
    auto found = std::find_if(by_owner.begin(), by_owner.end(),
                              [&](const auto& entry) { return entry.first == owner; });
    if (found == by_owner.end()) found = by_owner.insert(by_owner.end(), {owner, {}});
    found->second.push_back(column);
  }
  std::string reads;
  for (const auto& [owner, columns] : by_owner) {
    if (!reads.empty()) reads += ", ";
    if (owner > kNoLine) {
      std::string chars;
      for (const int column : columns)
        chars += static_cast<char>(LineBuffer.at[static_cast<std::size_t>(column)]);
      reads +=
          Quoted(chars) + " left at " + ColumnList(columns) + " by line " + std::to_string(owner);
      related.push_back({owner, columns.front(), columns.back(), Quoted(chars) + " left here"});
    } else if (owner == kNoLine) {
      reads += "code 0 at " + ColumnList(columns) + ", where no line reached";
    } else if (owner == kGuardCode) {
      reads += "code 1 at column 256, behind the line buffer";
    } else {
      reads += "code 0 at " + ColumnList(columns) + ", behind the line buffer";
    }
  }
  return reads;
}

// Why the line's scans ran past its end, first reading behind it at column first; a fix-it
// when one ';' mends the line.
std::string FileCheck::State::LeftoverCause(int first, std::optional<FixIt>& fixit) const {
  const std::string word = Quoted(StatementWordOf(facts_.statement));
  switch (facts_.statement) {
    case Statement::kLabel:
      return "the line has no first word of its own, so the scan for it runs past the line's end";
    case Statement::kLet:
      if (facts_.operator_char != 0 && first > facts_.length &&
          facts_.lookups[0].column <= facts_.length && facts_.lookup_count >= 1) {
        fixit = FixIt{facts_.length + 1, facts_.length, ";"};
        return "no ';' ends the first operand, so the operator is read behind the line's end";
      }
      return word + " lacks a piece, so a scan runs past the line's end";
    case Statement::kIf:
    case Statement::kIfByte:
      return "the condition lacks a '.' or a blank, so the scans run past the line's end";
    case Statement::kGoto:
    case Statement::kGosub:
      return word + " has no label, so the scan for it runs past the line's end";
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      return word + " has no name, so the scan for it runs past the line's end";
    default:
      return word + " lacks a piece, so a scan runs past the line's end";
  }
}

void FileCheck::State::CheckLeftovers() {
  if (!options_.Enabled(Finding::kLeftover)) return;
  // What the compile's scans read behind the line (the checker's own reading of the pieces
  // says that the line uses some of it), in the order of the columns.
  std::vector<int> read;
  for (int i = 0; i < read_count_; ++i) {
    for (int p = reads_[static_cast<std::size_t>(i)].from;
         p <= reads_[static_cast<std::size_t>(i)].to; ++p) {
      if (std::find(read.begin(), read.end(), p) == read.end()) read.push_back(p);
    }
  }
  if (read.empty()) {
    for (int i = 0; i < facts_.behind_count; ++i)
      read.push_back(facts_.behind[static_cast<std::size_t>(i)].column);
  }
  std::sort(read.begin(), read.end());
  std::optional<FixIt> fixit;
  std::vector<Note> related;
  std::string text =
      LeftoverCause(read.front(), fixit) + ": it reads " + ReadsBehindLine(read, related);
  if (facts_.statement == Statement::kLabel)
    text += ", and vornc writes the label line " + Quoted(AssemblyLabel(facts_.label.text) + " ");
  Diagnostic& d =
      AddDiagnostic(Finding::kLeftover, PlaceOf(read.front(), read.back()), std::move(text));
  d.fixit = fixit;
  d.related = std::move(related);
}

// The pieces vornc writes into the assembly as they stand: a NUL or other control character in
// one goes into the assembly text.
void FileCheck::State::CheckControlChars() {
  const std::array<const Piece*, 9> written{
      &facts_.name,  &facts_.label,      &facts_.text,       &facts_.literal,   &facts_.left,
      &facts_.right, &facts_.lookups[0], &facts_.lookups[1], &facts_.lookups[2]};
  for (const Piece* piece : written) {
    if (!piece->present) continue;
    for (std::size_t i = 0; i < piece->text.size(); ++i) {
      const auto c = static_cast<unsigned char>(piece->text[i]);
      if (c == '\t' || (c >= 32 && c != 127)) continue;
      const int column = piece->column + static_cast<int>(i);
      AddDiagnostic(Finding::kControlChar, PlaceOf(column, column),
                    "the control character " + Shown(std::string(1, static_cast<char>(c))) +
                        " in " + Quoted(piece->text) + " goes into the assembly text");
      return;
    }
  }
}

}  // namespace vorncheck
