// if and if.b: a comparison, a skip branch chosen by the relation, and the guarded jump.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"

namespace vornc {

namespace {

// The relation as scanned, between the two dots.
std::string_view Relation;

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
std::string_view SkipBranch(std::string_view relation) {
  if (relation == "=") return "bne";
  if (relation == "<" || relation == "<=") return "bge";
  if (relation == ">" || relation == ">=") return "ble";
  if (relation == "<>") return "beq";
  return {};
}

// Writes the skip branch to S<n> for the scanned relation, if it has one.
void EmitSkipBranch() {
  std::string_view branch = SkipBranch(Relation);
  if (!branch.empty()) EmitCode(branch, "S", LabelCounter);
}

// Reads the jump word, writes the guarded jump, and closes the statement with S<n>.
void CompileThenJump() {
  ScanWord(Cursor, ' ');
  // The jump scans its label into Token, so the word is tested once.
  if (Token == "goto") {
    CompileGoto();
  } else if (Token == "gosub") {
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
