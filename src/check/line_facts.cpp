#include "check/line_facts.h"

#include <cstdint>

#include "codegen/catalogue.h"
#include "codegen/read_steps.h"
#include "scanner/scanner.h"

namespace vorncheck {

namespace {

using vornc::LineBuffer;
using vornc::LinePiece;
using vornc::StatementParts;

// The columns of the line's pieces. The line's place is taken once: the facts are stored as
// bytes, which may alias anything, so a column worked out from the globals would load them
// again at every piece. A piece of the line's characters, the usual one, costs one compare.
class PieceColumns {
 public:
  PieceColumns()
      : first_(reinterpret_cast<std::uintptr_t>(vornc::LineText) + 1),
        length_(static_cast<std::uintptr_t>(LineBuffer.length)) {}
  [[nodiscard]] int Of(LinePiece piece) const {
    const std::uintptr_t from_first = reinterpret_cast<std::uintptr_t>(piece.data()) - first_;
    if (from_first < length_) [[likely]]
      return static_cast<int>(from_first) + 1;
    return Elsewhere(piece);
  }

 private:
  // A piece behind the line's end, out of line so that the usual case stays small.
  [[gnu::noinline]] static int Elsewhere(LinePiece piece) { return vornc::PiecePosition(piece); }

  std::uintptr_t first_;
  std::uintptr_t length_;
};

// Notes the character c that a scan found at column when that lies behind the line's end.
void NoteBehind(LineFacts& facts, int column, unsigned char c) {
  if (column <= facts.length || facts.behind_count == static_cast<int>(facts.behind.size())) return;
  facts.behind[static_cast<std::size_t>(facts.behind_count++)] = {column, c};
}

// The column of a piece a scan took, wherever it found it; the piece is noted when it starts
// behind the line: it is then the one character found there.
int NotedColumn(LineFacts& facts, const PieceColumns& columns, LinePiece text) {
  const int column = columns.Of(text);
  NoteBehind(facts, column, static_cast<unsigned char>(text.front()));
  return column;
}

// Sets piece field by field: a Piece made whole on the stack and copied in costs a stalled
// load each time (the copy reads sixteen bytes that narrower stores have just written), which
// on a line of five pieces came to more than the rest of taking its facts.
void SetPiece(Piece& piece, LinePiece text, int column) {
  piece.text = text;
  piece.column = column;
  piece.present = true;
}

void SetNoted(LineFacts& facts, const PieceColumns& columns, Piece& piece, LinePiece text) {
  SetPiece(piece, text, NotedColumn(facts, columns, text));
}

// The pieces of let and let.b: the target, the first operand and the operator that ended it
// (let), the second operand or the value, each noted in the order of the scans, and a literal
// value kept for the blank check.
void AddAssignment(LineFacts& facts, const PieceColumns& columns, const StatementParts& parts,
                   bool word_form) {
  NotedColumn(facts, columns, parts.name);
  const int first_column = NotedColumn(facts, columns, parts.operand);
  LinePiece value = parts.operand;
  int value_column = first_column;
  if (word_form) {
    facts.operator_char = parts.operator_char;
    // The operator's scan stopped just behind the operand, wherever that stood.
    facts.operator_column = first_column + static_cast<int>(parts.operand.size());
    NoteBehind(facts, facts.operator_column, facts.operator_char);
    if (facts.operator_char != ';') {
      value = parts.second;
      value_column = NotedColumn(facts, columns, parts.second);
      if (vornc::IsLiteral(parts.operand))
        SetPiece(facts.first_literal, parts.operand, first_column);
    }
  }
  if (vornc::IsLiteral(value)) SetPiece(facts.literal, value, value_column);
}

// The facts of the line's statement from the pieces its read step took.
void AddPieces(LineFacts& facts, const PieceColumns& columns, const StatementParts& parts) {
  switch (facts.statement) {
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      SetNoted(facts, columns, facts.name, parts.name);
      break;
    case Statement::kLet:
      AddAssignment(facts, columns, parts, true);
      break;
    case Statement::kLetByte:
      AddAssignment(facts, columns, parts, false);
      break;
    case Statement::kPrint:
    case Statement::kPrintByte: {
      const int column = NotedColumn(facts, columns, parts.operand);
      if (facts.statement == Statement::kPrint && parts.operand.front() == '"')
        SetPiece(facts.text, parts.operand, column);
      break;
    }
    case Statement::kIf:
    case Statement::kIfByte:
      SetNoted(facts, columns, facts.left, parts.name);
      SetNoted(facts, columns, facts.relation, parts.relation);
      SetNoted(facts, columns, facts.right, parts.operand);
      SetNoted(facts, columns, facts.jump_word, parts.jump_word);
      if (parts.jump == StatementParts::Jump::kNone) break;
      SetNoted(facts, columns, facts.label, parts.label);
      facts.jumps = true;
      break;
    case Statement::kGoto:
    case Statement::kGosub:
      SetNoted(facts, columns, facts.label, parts.label);
      facts.jumps = true;
      break;
    case Statement::kLabel:
      SetPiece(facts.label, parts.name.Prefix(parts.name.size() - 1), facts.first_word.column);
      NoteBehind(facts, facts.first_word.column,
                 static_cast<unsigned char>(facts.first_word.text.front()));
      break;
    case Statement::kReturn:
    case Statement::kEnd:
    case Statement::kStop:
    case Statement::kNone:
      break;
  }
}

}  // namespace

bool IsStatementWord(std::string_view word) {
  return word.size() <= vornc::kLongestKeyedWord &&
         vornc::kStatementsByWord.Find(vornc::KeyOf(word)) != &vornc::kOtherWord;
}

std::string_view StatementWordOf(Statement statement) { return vornc::EntryOf(statement).word; }

void TakeLineFacts(LineFacts& facts, const vornc::LineReading& reading) {
  // Only what tells a piece or a count from none is reset: the line costs no more than its scans.
  facts.length = LineBuffer.length;
  for (Piece* piece : {&facts.name, &facts.label, &facts.text, &facts.literal, &facts.first_literal,
                       &facts.left, &facts.relation, &facts.right, &facts.jump_word}) {
    piece->present = false;
  }
  facts.jumps = false;
  facts.lookup_count = 0;
  facts.operator_char = 0;
  facts.operator_column = 0;
  facts.behind_count = 0;
  facts.rest = reading.rest;
  const PieceColumns columns;
  SetPiece(facts.first_word, reading.first_word, columns.Of(reading.first_word));
  const StatementParts& parts = reading.parts;
  facts.statement = reading.entry->kind;
  if (facts.statement == Statement::kNone && vornc::IsLabelLine(parts))
    facts.statement = Statement::kLabel;
  AddPieces(facts, columns, parts);
  const vornc::LookUps look_ups = vornc::LookUpsOf(facts.statement, parts);
  for (int i = 0; i < look_ups.count; ++i) {
    const LinePiece name = look_ups.names[static_cast<std::size_t>(i)];
    SetPiece(facts.lookups[static_cast<std::size_t>(i)], name, columns.Of(name));
  }
  facts.lookup_count = look_ups.count;
}

}  // namespace vorncheck
