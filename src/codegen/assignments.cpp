// let and let.b: word assignments through X and the library routines, byte ones through A.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// Looks the operand up unless it is a literal, then loads it by the literal rule.
void CheckAndLoad(ShortText mnemonic, LinePiece operand) {
  if (!IsLiteral(operand)) CheckDefined(operand);
  EmitLoad(mnemonic, operand);
}

// Scans the target up to "=" into SavedName and looks it up.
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
  if (operator_char == ';') {
    CheckAndLoad("ldx", first_operand);
  } else {
    // The second operand is scanned before the first is looked up.
    ScanWord(Cursor, ';');
    CheckAndLoad("ldx", first_operand);
    EmitCode("stx", "$80");
    CheckAndLoad("ldx", Token);
    EmitCode("stx", "$82");
    if (operator_char == '+') EmitCode("jsr", "lib_sum");
    if (operator_char == '-') EmitCode("jsr", "lib_chast");
  }
  EmitCode("stx", SavedName);
}

void CompileLetByte() {
  ScanTarget();
  ScanWord(Cursor, ';');
  CheckAndLoad("ldaa", Token);
  EmitCode("staa", SavedName);
}

}  // namespace vornc
