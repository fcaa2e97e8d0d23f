#include "check/line_facts.h"

#include <cstdint>

#include "codegen/word_key.h"
#include "scanner/scanner.h"

namespace vorncheck {

namespace {

using vornc::Cursor;
using vornc::KeyOf;
using vornc::LineBuffer;
using vornc::Token;

using StatementTable = vornc::WordTable<Statement, 14, 5>;

// The statement words in vornc's dispatch order, which is also the order of Statement.
constexpr std::array<StatementTable::Entry, 14> kStatementWords{{
    {"var", Statement::kVar},
    {"defchar", Statement::kDefchar},
    {"defint", Statement::kDefint},
    {"let", Statement::kLet},
    {"let.b", Statement::kLetByte},
    {"print", Statement::kPrint},
    {"print.b", Statement::kPrintByte},
    {"if.b", Statement::kIfByte},
    {"if", Statement::kIf},
    {"goto", Statement::kGoto},
    {"gosub", Statement::kGosub},
    {"return", Statement::kReturn},
    {"end", Statement::kEnd},
    {"stop", Statement::kStop},
}};

// Whether entry i of kStatementWords is the statement i + 1, as StatementWordOf reads them.
constexpr bool InStatementOrder() {
  for (std::size_t i = 0; i < kStatementWords.size(); ++i) {
    if (static_cast<std::size_t>(kStatementWords[i].value) != i + 1) return false;
  }
  return true;
}
static_assert(InStatementOrder());

// The statement words, found the way vornc's dispatcher finds them.
constexpr StatementTable kStatements(kStatementWords, Statement::kNone);

constexpr vornc::WordTable<bool, 6, 3> kRelations({{
                                                      {"=", true},
                                                      {"<", true},
                                                      {"<=", true},
                                                      {">", true},
                                                      {">=", true},
                                                      {"<>", true},
                                                  }},
                                                  false);

// How much of the first word vornc compares and makes into a label.
constexpr std::size_t kFirstWordCapacity = 80;

// The piece the last scan, started at start, left in Token, with its column. A scan that
// starts beyond the line buffer finds a code 0 outside it, at start itself.
Piece TokenPiece(int start) {
  const auto base = reinterpret_cast<std::uintptr_t>(LineBuffer.at.data());
  const auto at = reinterpret_cast<std::uintptr_t>(Token.data());
  const bool inside = at >= base && at - base < vornc::kFirstOutsidePosition;
  return {Token, inside ? static_cast<int>(at - base) : start, true};
}

// Scans a word from Cursor up to delimiter with vornc's scanner: the piece and its column.
Piece ScanWordPiece(char delimiter) {
  const int start = Cursor;
  vornc::ScanWord(start, delimiter);
  return TokenPiece(start);
}

// Scans an operand from Cursor up to delimiter with vornc's scanner: the piece and its column.
Piece ScanOperandPiece(char delimiter) {
  const int start = Cursor;
  vornc::ScanOperand(start, delimiter);
  return TokenPiece(start);
}

// Notes the character c that a scan found at column when that lies behind the line's end.
void NoteBehind(LineFacts& facts, int column, unsigned char c) {
  if (column <= facts.length || facts.behind_count == static_cast<int>(facts.behind.size())) return;
  facts.behind[static_cast<std::size_t>(facts.behind_count++)] = {column, c};
}

// Notes the piece when it starts behind the line: it is then the one character found there.
void NoteBehind(LineFacts& facts, const Piece& piece) {
  NoteBehind(facts, piece.column, static_cast<unsigned char>(piece.text.front()));
}

// Scans a word up to delimiter, as vornc does, and notes it when it starts behind the line.
inline Piece ScanNotedWord(LineFacts& facts, char delimiter) {
  const Piece word = ScanWordPiece(delimiter);
  NoteBehind(facts, word);
  return word;
}

// Notes a name that vornc looks up, in the order it does.
void AddLookup(LineFacts& facts, const Piece& piece) {
  facts.lookups[static_cast<std::size_t>(facts.lookup_count++)] = piece;
}

// Whether the operand is a literal: vornc's literals begin with the digit 0.
bool IsLiteral(std::string_view operand) { return !operand.empty() && operand.front() == '0'; }

// Looks the operand up unless it is a literal, which is kept for the blank check.
void LookUpOrKeepLiteral(LineFacts& facts, const Piece& operand) {
  if (IsLiteral(operand.text)) {
    facts.literal = operand;
  } else {
    AddLookup(facts, operand);
  }
}

// var, defchar and defint: the declared name.
void ReadDeclaration(LineFacts& facts) {
  facts.name = ScanNotedWord(facts, ';');
}

// let: the target, the first operand up to any character below '0', which is the operator,
// and, unless that is ';', the second operand. Looked up in vornc's order.
void ReadLet(LineFacts& facts) {
  const Piece target = ScanNotedWord(facts, '=');
  AddLookup(facts, target);
  const Piece first = ScanOperandPiece(';');
  NoteBehind(facts, first);
  facts.operator_char = vornc::StopChar();
  facts.operator_column = Cursor - 1;
  NoteBehind(facts, Cursor - 1, facts.operator_char);
  if (facts.operator_char == ';') {
    LookUpOrKeepLiteral(facts, first);
    return;
  }
  const Piece second = ScanNotedWord(facts, ';');
  if (!IsLiteral(first.text)) AddLookup(facts, first);
  LookUpOrKeepLiteral(facts, second);
}

// let.b: the target and the value, looked up in vornc's order.
void ReadLetByte(LineFacts& facts) {
  const Piece target = ScanNotedWord(facts, '=');
  AddLookup(facts, target);
  const Piece value = ScanNotedWord(facts, ';');
  LookUpOrKeepLiteral(facts, value);
}

// print and print.b: the operand; for print, a text when it begins with a quote.
void ReadPrint(LineFacts& facts, bool byte_form) {
  const Piece operand = ScanNotedWord(facts, ';');
  if (!byte_form && operand.text.front() == '"') {
    facts.text = operand;
  } else {
    AddLookup(facts, operand);
  }
}

// goto and gosub, and the jump of an if: the label.
void ReadJump(LineFacts& facts) {
  facts.label = ScanNotedWord(facts, ';');
  facts.jumps = true;
}

// if and if.b: the two operands, the relation and the jump word, then the jump.
void ReadCondition(LineFacts& facts) {
  facts.left = ScanNotedWord(facts, '.');
  facts.relation = ScanNotedWord(facts, '.');
  facts.right = ScanNotedWord(facts, ' ');
  facts.jump_word = ScanNotedWord(facts, ' ');
  const std::string_view word = facts.jump_word.text;
  if (word == "goto" || word == "gosub") ReadJump(facts);
}

// A first word that names no statement: a label line when it ends with a colon.
void ReadOtherWord(LineFacts& facts) {
  const vornc::LinePiece word = facts.first_word.text.Prefix(kFirstWordCapacity);
  if (word.back() != ':') return;
  facts.statement = Statement::kLabel;
  facts.label = {word.Prefix(word.size() - 1), facts.first_word.column, true};
  NoteBehind(facts, facts.first_word);
}

}  // namespace

bool IsStatementWord(std::string_view word) {
  return word.size() <= vornc::kLongestKeyedWord && kStatements.Find(KeyOf(word)) != Statement::kNone;
}

bool IsRelation(std::string_view relation) {
  return relation.size() <= vornc::kLongestKeyedWord && kRelations.Find(KeyOf(relation));
}

std::string_view StatementWordOf(Statement statement) {
  const auto at = static_cast<std::size_t>(statement);
  return at >= 1 && at <= kStatementWords.size() ? kStatementWords[at - 1].word : "";
}

void ReadLineFacts(LineFacts& facts) {
  // Only what tells a piece or a count from none is reset: the line costs no more than its scans.
  facts.statement = Statement::kNone;
  facts.length = LineBuffer.length;
  for (Piece* piece : {&facts.name, &facts.label, &facts.text, &facts.literal, &facts.left, &facts.relation,
                       &facts.right, &facts.jump_word}) {
    piece->present = false;
  }
  facts.jumps = false;
  facts.lookup_count = 0;
  facts.operator_char = 0;
  facts.operator_column = 0;
  facts.behind_count = 0;
  vornc::ScanWord(1, ' ');
  facts.first_word = TokenPiece(1);
  facts.statement = kStatements.Find(KeyOf(Token));
  switch (facts.statement) {
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      ReadDeclaration(facts);
      break;
    case Statement::kLet:
      ReadLet(facts);
      break;
    case Statement::kLetByte:
      ReadLetByte(facts);
      break;
    case Statement::kPrint:
      ReadPrint(facts, false);
      break;
    case Statement::kPrintByte:
      ReadPrint(facts, true);
      break;
    case Statement::kIf:
    case Statement::kIfByte:
      ReadCondition(facts);
      break;
    case Statement::kGoto:
    case Statement::kGosub:
      ReadJump(facts);
      break;
    case Statement::kReturn:
      vornc::ScanWord(Cursor, ';');  // the rest of the statement, which nothing uses
      break;
    case Statement::kEnd:
    case Statement::kStop:
    case Statement::kLabel:
      break;
    case Statement::kNone:
      ReadOtherWord(facts);
      break;
  }
}

}  // namespace vorncheck
