#include "variables/declarations.h"

#include "codegen/emit.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

void CompileVar() {
  ScanWord(Cursor, ';');
  EmitData(Token, "dw", "0");
}

void CompileDefchar() {
  ScanWord(Cursor, ';');
  AddVariable(Token, kCharKind);
  EmitData(Token, "db", "0");
}

void CompileDefint() {
  ScanWord(Cursor, ';');
  AddVariable(Token, kIntegerKind);
  const std::int64_t n = LabelCounter;
  EmitCode("bra", "S", n);
  EmitData(Token, "dw", "0");
  EmitGeneratedLabel(n);
  LabelCounter = n + 1;
}

}  // namespace vornc
