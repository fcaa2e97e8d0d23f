// if and if.b: a comparison, a skip branch chosen by the relation, and the guarded jump.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "codegen/word_key.h"
#include "scanner/scanner.h"

namespace vornc {

namespace {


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
[[gnu::always_inline]] inline void EmitSkipBranch(LineWriter& out) {
  const ShortText branch = kSkipBranches.Find(KeyOf(Relation));
  if (branch.size() != 0) EmitCode(out, branch, "S", LabelCounter);
}

// Reads the jump word, writes the guarded jump, and closes the statement with S<n>.
[[gnu::always_inline]] inline void CompileThenJump(LineWriter& out) {
  ScanWord(Cursor, ' ');
  // The jump scans its label into Token, so the word is tested once.
  const WordKey jump = KeyOf(Token);
  if (jump == KeyOf("goto")) {
    EmitJumpToLabel(out, "jmp");
  } else if (jump == KeyOf("gosub")) {
    EmitJumpToLabel(out, "jsr");
  }
  EmitGeneratedLabel(out, LabelCounter);
  LabelCounter += 1;
}

}  // namespace

void CompileIf() {
  ScanCondition();
  LineWriter out(AsmFile);
  EmitCode(out, "ldx", SavedName);
  EmitCode(out, "stx", "$80");
  EmitLoad(out, "ldx", Token);
  EmitCode(out, "stx", "$82");
  EmitCode(out, "jsr", "lib_cmpw");
  EmitCode(out, "cpx", "#0");
  EmitSkipBranch(out);
  CompileThenJump(out);
  out.End();
}

void CompileIfByte() {
  ScanCondition();
  LineWriter out(AsmFile);
  EmitCode(out, "ldaa", SavedName);
  EmitLoad(out, "cmpa", Token);
  EmitSkipBranch(out);
  CompileThenJump(out);
  out.End();
}

}  // namespace vornc
