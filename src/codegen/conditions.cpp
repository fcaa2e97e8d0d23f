// if and if.b: a comparison, a skip branch chosen by the relation, and the guarded jump.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "codegen/word_key.h"
#include "scanner/scanner.h"

namespace vornc {

namespace {

// The relation as scanned, between the two dots.
LinePiece Relation;

// Reads "LEFT.REL.RIGHT ": SavedName, Relation, and the right operand in Token.
void ScanCondition() {
  ScanWord(Cursor, '.');
  SavedName = Token;
  ScanWord(Cursor, '.');
  Relation = Token;
  ScanWord(Cursor, ' ');
}

// The branch that skips the guarded jump when the relation does not hold; empty when the
// relation is none of the six, so that the jump is always taken.
constexpr WordTable<ShortText, 6, 3> kSkipBranches({{
                                                       {"=", "bne"},
                                                       {"<", "bge"},
                                                       {"<=", "bge"},
                                                       {">", "ble"},
                                                       {">=", "ble"},
                                                       {"<>", "beq"},
                                                   }},
                                                   "");

// Writes the skip branch to S<n> for the scanned relation, if it has one.
void EmitSkipBranch() {
  const ShortText branch = kSkipBranches.Find(KeyOf(Relation));
  if (branch.size() != 0) EmitCode(branch, "S", LabelCounter);
}

// Reads the jump word, writes the guarded jump, and closes the statement with S<n>.
void CompileThenJump() {
  ScanWord(Cursor, ' ');
  // The jump scans its label into Token, so the word is tested once.
  const WordKey jump = KeyOf(Token);
  if (jump == KeyOf("goto")) {
    CompileGoto();
  } else if (jump == KeyOf("gosub")) {
    CompileGosub();
  }
  EmitGeneratedLabel(LabelCounter);
  LabelCounter += 1;
}

}  // namespace

void CompileIf() {
  ScanCondition();
  EmitCode("ldx", SavedName);
  EmitCode("stx", "$80");
  EmitLoad("ldx", Token);
  EmitCode("stx", "$82");
  EmitCode("jsr", "lib_cmpw");
  EmitCode("cpx", "#0");
  EmitSkipBranch();
  CompileThenJump();
}

void CompileIfByte() {
  ScanCondition();
  EmitCode("ldaa", SavedName);
  EmitLoad("cmpa", Token);
  EmitSkipBranch();
  CompileThenJump();
}

}  // namespace vornc
