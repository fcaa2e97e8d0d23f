#include "variables/declarations.h"

#include "codegen/emit.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

void CompileVar() {
  ScanWord(Cursor, ';');
  EmitData(Token.View(), "dw", "0");
}

void CompileDefchar() {
  ScanWord(Cursor, ';');
  AddVariable(Token.View(), kCharKind);
  EmitData(Token.View(), "db", "0");
}

void CompileDefint() {
  ScanWord(Cursor, ';');
  AddVariable(Token.View(), kIntegerKind);
  const std::int64_t n = LabelCounter;
  EmitCode("bra", "S", n);
  EmitData(Token.View(), "dw", "0");
  EmitGeneratedLabel(n);
  LabelCounter = n + 1;
}

}  // namespace vornc
