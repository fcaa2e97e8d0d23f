// The checks of one line, run as it ends while the line buffer still holds it.
#include "check/check_state.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include "check/words.h"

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
      Diagnostic& d = AddDiagnostic(Finding::kBom, PlaceOf(1, 3),
                                    "the file begins with a UTF-8 byte-order mark, which vornc takes into the first word " +
                                        Quoted(text) + passed);
      d.fixit = FixIt{1, 3, ""};
    }
    return;
  }
  if (text.front() == '\t') {
    const std::size_t tabs = text.find_first_not_of('\t');
    const std::string_view rest = tabs == std::string_view::npos ? std::string_view{} : text.substr(tabs);
    if (IsStatementWord(rest) || IsStatementWord(Lowered(rest)) || !GluedStatementWord(rest).empty()) {
      if (!options_.Enabled(Finding::kTab)) return;
      Diagnostic& d = AddDiagnostic(Finding::kTab, PlaceOf(word.column, word.column + static_cast<int>(tabs) - 1),
                                    "a TAB is no blank: the first word is " + Quoted(text) + passed);
      d.fixit = FixIt{word.column, word.column + static_cast<int>(tabs) - 1, std::string(tabs, ' ')};
    }
    return;
  }
  if (AllDigits(text)) {
    const int saved = vornc::Cursor;
    vornc::ScanWord(saved, ' ');
    const std::string_view next = vornc::Token;
    if (vornc::Cursor - 1 > facts_.length + 1 || !(IsStatementWord(next) || IsStatementWord(Lowered(next)))) return;
    const int next_column = static_cast<int>(reinterpret_cast<const unsigned char*>(next.data()) - LineBuffer.at.data());
    if (!options_.Enabled(Finding::kLineNumber)) return;
    Diagnostic& d = AddDiagnostic(Finding::kLineNumber, place,
                                  "VORN BASIC has no line numbers: the first word is " + Quoted(text) + passed);
    d.fixit = FixIt{word.column, next_column - 1, ""};
    return;
  }
  const std::string lowered = Lowered(text);
  if (lowered != text && IsStatementWord(lowered)) {
    if (!options_.Enabled(Finding::kCase)) return;
    Diagnostic& d = AddDiagnostic(Finding::kCase, place,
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
      Diagnostic& d = AddDiagnostic(Finding::kTab, PlaceOf(after, after),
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
    Diagnostic& d = AddDiagnostic(Finding::kNearMiss, place,
                                  Quoted(text) + " is no statement word" + passed + " (did you mean " + Quoted(near) + "?)");
    d.fixit = FixIt{word.column, word.EndColumn(), std::string(near)};
  }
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
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name),
                       text + ": a label is a letter, '_' or '.' followed by letters, digits, '_' and '.'");
  }
}

void FileCheck::State::CheckLabelLine() {
  const Piece& label = facts_.label;
  const std::string_view text = label.text;
  const Place place = PlaceOf(facts_.first_word);
  if (!IsLabelName(AssemblyLabel(text))) {
    AddDiagnostic(Finding::kBadName, place,
                  "the label " + Quoted(text) + " becomes " + Quoted(AssemblyLabel(text)) +
                      ", which the assembler cannot take as a label");
  }
  auto entry = labels_.find(text);
  if (entry == labels_.end()) entry = labels_.try_emplace(std::string(text)).first;
  Label& found = entry->second;
  if (found.defined.line != 0) {
    Diagnostic& d = AddDiagnostic(Finding::kDuplicateLabel, place, "the label " + Quoted(text) + " is defined twice");
    d.notes.push_back(NoteAt(found.defined, "first defined here", shown_lines_));
    return;
  }
  found.defined = place;
}

void FileCheck::State::CheckJump() {
  const Piece& label = facts_.label;
  auto entry = labels_.find(std::string_view(label.text));
  if (entry == labels_.end()) entry = labels_.try_emplace(std::string(label.text)).first;
  if (entry->second.defined.line != 0) return;
  // Before the list grows, the jumps whose labels are defined by now leave it: it holds no more
  // than the jumps still waiting for their labels, twice over.
  if (forward_jumps_.size() == forward_jumps_.capacity()) {
    std::erase_if(forward_jumps_, [](const ForwardJump& jump) { return jump.label->second.defined.line != 0; });
  }
  forward_jumps_.push_back({&*entry, PlaceOf(label)});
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
  AddDiagnostic(Finding::kUnclosedText, PlaceOf(text),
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
              " takes in the blank before '.', so it is none of the six and the jump is always made");
    } else {
      Add(Finding::kRelation, PlaceOf(relation),
          Quoted(relation.text) + " is none of the relations = < > <= >= <>: no skip branch is written, and the jump "
                                  "is always made");
    }
  }
  const Piece& word = facts_.jump_word;
  if (word.column <= facts_.length && word.text != "goto" && word.text != "gosub") {
    Add(Finding::kJumpWord, PlaceOf(word),
        Quoted(word.text) + " is neither 'goto' nor 'gosub': the comparison is written, and no jump");
  }
}

// Another character than '+' or '-' between the operands of let calls no routine. A blank
// there makes the rest a name, which the look-up reports; one behind the line is a leftover.
void FileCheck::State::CheckOperator() {
  const unsigned char c = facts_.operator_char;
  if (c == ';' || c == '+' || c == '-' || c == ' ' || facts_.operator_column > facts_.length) return;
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
std::string FileCheck::State::ReadsBehindLine(const std::vector<int>& read, std::vector<Note>& related) const {
  std::vector<std::pair<std::int64_t, std::vector<int>>> by_owner;
  for (const int column : read) {
    const std::int64_t owner = column <= vornc::kLineCapacity       ? origins_.LeftBy(column)
                               : column == vornc::kLineCapacity + 1 ? kGuardCode
                                                                    : kBeyondBuffer;
    auto found = std::find_if(by_owner.begin(), by_owner.end(), [&](const auto& entry) { return entry.first == owner; });
    if (found == by_owner.end()) found = by_owner.insert(by_owner.end(), {owner, {}});
    found->second.push_back(column);
  }
  std::string reads;
  for (const auto& [owner, columns] : by_owner) {
    if (!reads.empty()) reads += ", ";
    if (owner > kNoLine) {
      std::string chars;
      for (const int column : columns) chars += static_cast<char>(LineBuffer.at[static_cast<std::size_t>(column)]);
      reads += Quoted(chars) + " left at " + ColumnList(columns) + " by line " + std::to_string(owner);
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
      if (facts_.operator_char != 0 && first > facts_.length && facts_.lookups[0].column <= facts_.length &&
          facts_.lookup_count >= 1) {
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
    for (int p = reads_[static_cast<std::size_t>(i)].from; p <= reads_[static_cast<std::size_t>(i)].to; ++p) {
      if (std::find(read.begin(), read.end(), p) == read.end()) read.push_back(p);
    }
  }
  if (read.empty()) {
    for (int i = 0; i < facts_.behind_count; ++i) read.push_back(facts_.behind[static_cast<std::size_t>(i)].column);
  }
  std::sort(read.begin(), read.end());
  std::optional<FixIt> fixit;
  std::vector<Note> related;
  std::string text = LeftoverCause(read.front(), fixit) + ": it reads " + ReadsBehindLine(read, related);
  if (facts_.statement == Statement::kLabel) text += ", and vornc writes the label line " + Quoted(AssemblyLabel(facts_.label.text) + " ");
  Diagnostic& d = AddDiagnostic(Finding::kLeftover, PlaceOf(read.front(), read.back()), std::move(text));
  d.fixit = fixit;
  d.related = std::move(related);
}

// The pieces vornc writes into the assembly as they stand: a NUL or other control character in
// one goes into the assembly text.
void FileCheck::State::CheckControlChars() {
  // The usual line holds no control character but TABs and reads nothing behind its end.
  if (facts_.behind_count == 0) {
    bool any = false;
    for (int p = 1; p <= facts_.length; p += static_cast<int>(vornc::kBlockSize)) {
      const vornc::ByteBlock block = vornc::ByteBlock::Load(&vornc::LineBuffer.at[static_cast<std::size_t>(p)]);
      vornc::BlockMask found = (block.Below(32) & ~block.Equal('\t')) | block.Equal(127);
      const int left = facts_.length - p + 1;
      if (left < static_cast<int>(vornc::kBlockSize)) found &= (vornc::BlockMask{1} << left) - 1;
      if (found != 0) {
        any = true;
        break;
      }
    }
    if (!any) return;
  }
  const std::array<const Piece*, 9> written{&facts_.name,  &facts_.label, &facts_.text,       &facts_.literal,
                                            &facts_.left,  &facts_.right, &facts_.lookups[0], &facts_.lookups[1],
                                            &facts_.lookups[2]};
  for (const Piece* piece : written) {
    if (!piece->present) continue;
    for (std::size_t i = 0; i < piece->text.size(); ++i) {
      const auto c = static_cast<unsigned char>(piece->text[i]);
      if (c == '\t' || (c >= 32 && c != 127)) continue;
      const int column = piece->column + static_cast<int>(i);
      AddDiagnostic(Finding::kControlChar, PlaceOf(column, column),
                    "the control character " + Shown(std::string(1, static_cast<char>(c))) + " in " +
                        Quoted(piece->text) + " goes into the assembly text");
      return;
    }
  }
}

}  // namespace vorncheck
