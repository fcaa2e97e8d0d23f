// The read step of each statement: the scans that cut its pieces out of the line, in the order
// and with the delimiters its compiler uses, and nothing else: no look-up, no output. The
// pieces are views of the line, valid until the next line is stored. The compiler's emit steps
// (codegen/catalogue.h) write from them, and vorncheck reads the same pieces to learn where
// each stood.
#pragma once

#include <string_view>

#include "codegen/word_key.h"
#include "common/line_piece.h"
#include "scanner/scanner.h"

namespace vornc {

// What the read step of a statement took from the line. Only the pieces its statement has are
// set; the others keep whatever they held.
struct StatementParts {
  // The declared name (var, defchar, defint), the target (let, let.b), the left operand (if,
  // if.b), or the first word as far as it is compared (a line of no statement).
  LinePiece name;
  // The operand (print, print.b), the first operand (let), the value (let.b), the right
  // operand (if, if.b).
  LinePiece operand;
  // let: the second operand, when the operator is not ';'.
  LinePiece second;
  // if, if.b: the relation between the two dots, and the word after the right operand.
  LinePiece relation;
  LinePiece jump_word;
  // goto, gosub, and if when its jump word is goto or gosub: the label up to ';'.
  LinePiece label;
  // let: the character that ended the first operand's scan.
  unsigned char operator_char;
  // if, if.b: whether the jump word is goto, gosub or neither.
  enum class Jump : unsigned char { kNone, kGoto, kGosub } jump;
};

// Token as its start and its size, each as the scan just stored it: a copy of the whole piece
// at once is one wide load of two narrow stores just made, which stalls until they are written.
[[gnu::always_inline]] inline LinePiece TokenAsScanned() { return Token.Prefix(Token.size()); }

// Scans a word from Cursor up to stop and gives it as scanned.
[[gnu::always_inline]] inline LinePiece ScanPiece(char stop) {
  ScanWord(Cursor, stop);
  return TokenAsScanned();
}

// The literal rule: an operand that begins with the digit 0 is a literal, any other a name.
inline bool IsLiteral(std::string_view operand) {
  return !operand.empty() && operand.front() == '0';
}

// var, defchar, defint: the name up to ';'.
[[gnu::always_inline]] inline void ReadDeclaration(StatementParts& parts) {
  parts.name = ScanPiece(';');
}

// let: the target up to '=', the first operand up to ';' or any character below '0', which is
// the operator, and unless that is ';' the second operand up to ';'.
[[gnu::always_inline]] inline void ReadLet(StatementParts& parts) {
  parts.name = ScanPiece('=');
  ScanOperand(Cursor, ';');
  parts.operand = TokenAsScanned();
  parts.operator_char = StopChar();
  if (parts.operator_char != ';') parts.second = ScanPiece(';');
}

// let.b: the target up to '=' and the value up to ';'.
[[gnu::always_inline]] inline void ReadLetByte(StatementParts& parts) {
  parts.name = ScanPiece('=');
  parts.operand = ScanPiece(';');
}

// print, print.b: the operand up to ';'.
[[gnu::always_inline]] inline void ReadPrint(StatementParts& parts) {
  parts.operand = ScanPiece(';');
}

// goto, gosub: the label up to ';'.
[[gnu::always_inline]] inline void ReadJump(StatementParts& parts) { parts.label = ScanPiece(';'); }

// Reads "LEFT.REL.RIGHT ": the left operand and the relation up to their dots, the right
// operand up to a blank.
[[gnu::always_inline]] inline void ScanCondition(StatementParts& parts) {
  parts.name = ScanPiece('.');
  parts.relation = ScanPiece('.');
  parts.operand = ScanPiece(' ');
}

// if, if.b: the condition, the jump word up to a blank, and for goto or gosub its label.
[[gnu::always_inline]] inline void ReadCondition(StatementParts& parts) {
  ScanCondition(parts);
  parts.jump_word = ScanPiece(' ');
  // The word is tested once, by key.
  const WordKey jump = KeyOf(Token);
  parts.jump = jump == KeyOf("goto")    ? StatementParts::Jump::kGoto
               : jump == KeyOf("gosub") ? StatementParts::Jump::kGosub
                                        : StatementParts::Jump::kNone;
  if (parts.jump != StatementParts::Jump::kNone) ReadJump(parts);
}

// return: the rest of the statement up to ';', which nothing uses.
[[gnu::always_inline]] inline void ReadRest(StatementParts&) { ScanWord(Cursor, ';'); }

// end, stop: nothing more of the line.
[[gnu::always_inline]] inline void ReadNothing(StatementParts&) {}

}  // namespace vornc
