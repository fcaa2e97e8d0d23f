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

// A piece of the line with its column, wherever the scan found it.
Piece PieceOf(LinePiece text) { return {text, vornc::PiecePosition(text), true}; }

// Notes the character c that a scan found at column when that lies behind the line's end.
void NoteBehind(LineFacts& facts, int column, unsigned char c) {
  if (column <= facts.length || facts.behind_count == static_cast<int>(facts.behind.size())) return;
  facts.behind[static_cast<std::size_t>(facts.behind_count++)] = {column, c};
}

// Notes the piece when it starts behind the line: it is then the one character found there.
void NoteBehind(LineFacts& facts, const Piece& piece) {
  NoteBehind(facts, piece.column, static_cast<unsigned char>(piece.text.front()));
}

// A piece the read step took, noted when it starts behind the line.
Piece NotedPiece(LineFacts& facts, LinePiece text) {
  const Piece piece = PieceOf(text);
  NoteBehind(facts, piece);
  return piece;
}

// The pieces of let and let.b: the target, the first operand and the operator that ended it
// (let), the second operand or the value, each noted in the order of the scans, and a literal
// value kept for the blank check.
void AddAssignment(LineFacts& facts, const StatementParts& parts, bool word_form) {
  NotedPiece(facts, parts.name);
  const Piece first = NotedPiece(facts, parts.operand);
  Piece value = first;
  if (word_form) {
    facts.operator_char = parts.operator_char;
    // The operator's scan stopped just behind the operand, wherever that stood.
    facts.operator_column = first.column + static_cast<int>(first.text.size());
    NoteBehind(facts, facts.operator_column, facts.operator_char);
    if (facts.operator_char != ';') {
      value = NotedPiece(facts, parts.second);
      if (vornc::IsLiteral(first.text)) facts.first_literal = first;
    }
  }
  if (vornc::IsLiteral(value.text)) facts.literal = value;
}

// The facts of the line's statement from the pieces its read step took.
void AddPieces(LineFacts& facts, const StatementParts& parts) {
  switch (facts.statement) {
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      facts.name = NotedPiece(facts, parts.name);
      break;
    case Statement::kLet:
      AddAssignment(facts, parts, true);
      break;
    case Statement::kLetByte:
      AddAssignment(facts, parts, false);
      break;
    case Statement::kPrint:
    case Statement::kPrintByte: {
      const Piece operand = NotedPiece(facts, parts.operand);
      if (facts.statement == Statement::kPrint && operand.text.front() == '"') facts.text = operand;
      break;
    }
    case Statement::kIf:
    case Statement::kIfByte:
      facts.left = NotedPiece(facts, parts.name);
      facts.relation = NotedPiece(facts, parts.relation);
      facts.right = NotedPiece(facts, parts.operand);
      facts.jump_word = NotedPiece(facts, parts.jump_word);
      if (parts.jump == StatementParts::Jump::kNone) break;
      facts.label = NotedPiece(facts, parts.label);
      facts.jumps = true;
      break;
    case Statement::kGoto:
    case Statement::kGosub:
      facts.label = NotedPiece(facts, parts.label);
      facts.jumps = true;
      break;
    case Statement::kLabel:
      facts.label = {parts.name.Prefix(parts.name.size() - 1), facts.first_word.column, true};
      NoteBehind(facts, facts.first_word);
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

void ReadLineFacts(LineFacts& facts) {
  // Only what tells a piece or a count from none is reset: the line costs no more than its scans.
  facts.length = LineBuffer.length;
  for (Piece* piece : {&facts.name, &facts.label, &facts.text, &facts.literal, &facts.first_literal, &facts.left, &facts.relation,
                       &facts.right, &facts.jump_word}) {
    piece->present = false;
  }
  facts.jumps = false;
  facts.lookup_count = 0;
  facts.operator_char = 0;
  facts.operator_column = 0;
  facts.behind_count = 0;
  // The dispatcher's scan and look-up, then the statement's own read step.
  vornc::ScanWord(1, ' ');
  facts.first_word = PieceOf(vornc::Token);
  const vornc::StatementEntry& entry = *vornc::kStatementsByWord.Find(vornc::KeyOf(vornc::Token));
  StatementParts parts;
  entry.read(parts);
  facts.statement = entry.kind;
  if (facts.statement == Statement::kNone && vornc::IsLabelLine(parts)) facts.statement = Statement::kLabel;
  AddPieces(facts, parts);
  const vornc::LookUps look_ups = vornc::LookUpsOf(facts.statement, parts);
  for (int i = 0; i < look_ups.count; ++i) {
    facts.lookups[static_cast<std::size_t>(i)] = PieceOf(look_ups.names[static_cast<std::size_t>(i)]);
  }
  facts.lookup_count = look_ups.count;
}

}  // namespace vorncheck
