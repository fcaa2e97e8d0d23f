// What vornc's statement compilers take from one line: the statement its first word names,
// and the pieces they scan, with the columns they come from. The pieces are cut by vornc's own
// read steps (codegen/read_steps.h) from vornc's own line buffer, so each piece is exactly what
// vornc takes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codegen/catalogue.h"
#include "common/line_piece.h"

namespace vorncheck {

// The statement of a line, as vornc's catalogue of statements names it.
using Statement = vornc::StatementKind;

// A piece a scan cut out: a view of the line buffer, valid until the next line is stored.
struct Piece {
  vornc::LinePiece text;
  int column = 0;  // of its first character; behind the line when above the line's length
  bool present = false;
  [[nodiscard]] int EndColumn() const { return column + static_cast<int>(text.size()) - 1; }
};

// A character that a scan read behind the end of the line and used: the start of a piece or
// the operator of let.
struct BehindRead {
  int column;
  unsigned char c;
};

struct LineFacts {
  Statement statement = Statement::kNone;
  int length = 0;      // of the line
  Piece first_word;    // the whole first word, not cut to the 80 that are compared
  Piece name;          // the declared name of var, defchar and defint
  Piece label;         // a label line's text (without its colon), or the label of a jump
  bool jumps = false;  // whether label is a jump's
  std::array<Piece, 3> lookups{};  // the names vornc looks up, in its order
  int lookup_count = 0;
  Piece text;           // the text of print "TEXT";
  Piece literal;        // a literal value of let.b or a literal second operand of let
  Piece first_literal;  // a literal first operand of let that an operator follows
  Piece left, relation, right, jump_word;  // of if and if.b
  unsigned char operator_char = 0;         // of let, the stop character of its first operand
  int operator_column = 0;                 // and where it stands
  std::array<BehindRead, 8> behind{};
  int behind_count = 0;
  int rest = 0;  // the scanner's cursor where the statement's reading ended
};

// Takes the facts of the line in vornc's line buffer from what the compile read of it (the
// dispatcher's scan and the read step of its statement), and adds the columns.
void TakeLineFacts(LineFacts& facts, const vornc::LineReading& reading);

// Whether word is one of the fourteen statement words.
bool IsStatementWord(std::string_view word);

// The statement word of a statement (empty for none and for labels).
std::string_view StatementWordOf(Statement statement);

// Whether the relation is one of the six that write a skip branch.
using vornc::IsRelation;

}  // namespace vorncheck
