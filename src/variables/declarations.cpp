/*
 * Each declaration scans its name from Cursor into Token, then writes the storage line to AsmFile.
 */
#include "variables/declarations.h"

#include "codegen/emit.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

void CompileVar() {
  ScanWord(Cursor, ';');
  LineWriter out(AsmFile);
  EmitData(out, Token, "dw", "0");
  out.End();
}

void CompileDefchar() {
  ScanWord(Cursor, ';');
  AddVariable(Token, kCharKind);
  LineWriter out(AsmFile);
  EmitData(out, Token, "db", "0");
  out.End();
}

void CompileDefint() {
  ScanWord(Cursor, ';');
  AddVariable(Token, kIntegerKind);
  // Branch and label share n, so execution jumps over the data word; raising the counter keeps the
  // next label distinct.
  const std::int64_t n = LabelCounter;
  LineWriter out(AsmFile);
  EmitCode(out, "bra", "S", n);
  EmitData(out, Token, "dw", "0");
  EmitGeneratedLabel(out, n);
  LabelCounter = n + 1;
  out.End();
}

}  // namespace vornc
