// if and if.b: a comparison, a skip branch chosen by the relation, and the guarded jump.
#include "codegen/catalogue.h"
#include "codegen/emit.h"

namespace vornc {

namespace {

// Writes the skip branch to S<n> for the relation, if it has one.
[[gnu::always_inline]] inline void EmitSkipBranch(LineWriter& out, LinePiece relation) {
  const ShortText branch = kSkipBranches.Find(KeyOf(relation));
  if (branch.size() != 0) EmitCode(out, branch, "S", LabelCounter);
}

// Writes the guarded jump, if the jump word is goto or gosub, and closes the statement with
// S<n>.
[[gnu::always_inline]] inline void CompileThenJump(LineWriter& out, const StatementParts& parts) {
  if (parts.jump == StatementParts::Jump::kGoto) {
    EmitJumpToLabel(out, "jmp", parts.label);
  } else if (parts.jump == StatementParts::Jump::kGosub) {
    EmitJumpToLabel(out, "jsr", parts.label);
  }
  EmitGeneratedLabel(out, LabelCounter);
  LabelCounter += 1;
}

[[gnu::always_inline]] inline void IfLines(const StatementParts& parts) {
  LineWriter out(AsmFile);
  EmitCode(out, "ldx", parts.name);
  EmitCode(out, "stx", "$80");
  EmitLoad(out, "ldx", parts.operand);
  EmitCode(out, "stx", "$82");
  EmitCode(out, "jsr", "lib_cmpw");
  EmitCode(out, "cpx", "#0");
  EmitSkipBranch(out, parts.relation);
  CompileThenJump(out, parts);
  out.End();
}

[[gnu::always_inline]] inline void IfByteLines(const StatementParts& parts) {
  LineWriter out(AsmFile);
  EmitCode(out, "ldaa", parts.name);
  EmitLoad(out, "cmpa", parts.operand);
  EmitSkipBranch(out, parts.relation);
  CompileThenJump(out, parts);
  out.End();
}

}  // namespace

void EmitIf(const StatementParts& parts) { IfLines(parts); }

void EmitIfByte(const StatementParts& parts) { IfByteLines(parts); }

void CompileIf() {
  StatementParts parts;
  ReadCondition(parts);
  IfLines(parts);
}

void CompileIfByte() {
  StatementParts parts;
  ReadCondition(parts);
  IfByteLines(parts);
}

}  // namespace vornc
