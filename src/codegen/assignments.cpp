// let and let.b: word assignments through X and the library routines, byte ones through A.
#include "codegen/catalogue.h"
#include "codegen/emit.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// Looks the operand up unless it is a literal, then loads it by the literal rule.
[[gnu::always_inline]] inline void CheckAndLoad(LineWriter& out, ShortText mnemonic,
                                                LinePiece operand) {
  if (!IsLiteral(operand)) CheckDefined(out, operand);
  EmitLoad(out, mnemonic, operand);
}

// The target is looked up before the statement writes; the operands in their order, the
// second after the first one's lines.
[[gnu::always_inline]] inline void LetLines(const StatementParts& parts) {
  CheckDefined(parts.name);
  LineWriter out(AsmFile);
  CheckAndLoad(out, "ldx", parts.operand);
  if (parts.operator_char != ';') {
    EmitCode(out, "stx", "$80");
    CheckAndLoad(out, "ldx", parts.second);
    EmitCode(out, "stx", "$82");
    if (parts.operator_char == '+') EmitCode(out, "jsr", "lib_sum");
    if (parts.operator_char == '-') EmitCode(out, "jsr", "lib_chast");
  }
  EmitCode(out, "stx", parts.name);
  out.End();
}

[[gnu::always_inline]] inline void LetByteLines(const StatementParts& parts) {
  CheckDefined(parts.name);
  LineWriter out(AsmFile);
  CheckAndLoad(out, "ldaa", parts.operand);
  EmitCode(out, "staa", parts.name);
  out.End();
}

}  // namespace

void EmitLet(const StatementParts& parts) { LetLines(parts); }

void EmitLetByte(const StatementParts& parts) { LetByteLines(parts); }

void CompileLet() {
  StatementParts parts;
  ReadLet(parts);
  LetLines(parts);
}

void CompileLetByte() {
  StatementParts parts;
  ReadLetByte(parts);
  LetByteLines(parts);
}

}  // namespace vornc
