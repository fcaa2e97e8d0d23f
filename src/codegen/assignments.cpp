// let and let.b: word assignments through X and the library routines, byte ones through A.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// Looks the operand up unless it is a literal, then loads it by the literal rule.
[[gnu::always_inline]] inline void CheckAndLoad(LineWriter& out, ShortText mnemonic, LinePiece operand) {
  if (!IsLiteral(operand)) CheckDefined(out, operand);
  EmitLoad(out, mnemonic, operand);
}

// Scans the target up to "=" into SavedName and looks it up, before the statement writes.
void ScanTarget() {
  ScanWord(Cursor, '=');
  SavedName = Token;
  CheckDefined(SavedName);
}

}  // namespace

void CompileLet() {
  ScanTarget();
  ScanOperand(Cursor, ';');
  const LinePiece first_operand = Token;
  const unsigned char operator_char = StopChar();
  LineWriter out(AsmFile);
  if (operator_char == ';') {
    CheckAndLoad(out, "ldx", first_operand);
  } else {
    // The second operand is scanned before the first is looked up.
    ScanWord(Cursor, ';');
    CheckAndLoad(out, "ldx", first_operand);
    EmitCode(out, "stx", "$80");
    CheckAndLoad(out, "ldx", Token);
    EmitCode(out, "stx", "$82");
    if (operator_char == '+') EmitCode(out, "jsr", "lib_sum");
    if (operator_char == '-') EmitCode(out, "jsr", "lib_chast");
  }
  EmitCode(out, "stx", SavedName);
  out.End();
}

void CompileLetByte() {
  ScanTarget();
  ScanWord(Cursor, ';');
  LineWriter out(AsmFile);
  CheckAndLoad(out, "ldaa", Token);
  EmitCode(out, "staa", SavedName);
  out.End();
}

}  // namespace vornc
