// var, defchar and defint: a data line where the declaration stands; defchar and defint also
// declare the name, and defint branches around its word.
#include "codegen/catalogue.h"
#include "codegen/emit.h"
#include "variables/variable_table.h"

namespace vornc {

void EmitVar(const StatementParts& parts) {
  LineWriter out(AsmFile);
  EmitData(out, parts.name, "dw", "0");
  out.End();
}

void EmitDefchar(const StatementParts& parts) {
  AddVariable(parts.name, kCharKind);
  LineWriter out(AsmFile);
  EmitData(out, parts.name, "db", "0");
  out.End();
}

void EmitDefint(const StatementParts& parts) {
  AddVariable(parts.name, kIntegerKind);
  const std::int64_t n = LabelCounter;
  LineWriter out(AsmFile);
  EmitCode(out, "bra", "S", n);
  EmitData(out, parts.name, "dw", "0");
  EmitGeneratedLabel(out, n);
  out.End();
  LabelCounter = n + 1;
}

void CompileVar() {
  StatementParts parts;
  ReadDeclaration(parts);
  EmitVar(parts);
}

void CompileDefchar() {
  StatementParts parts;
  ReadDeclaration(parts);
  EmitDefchar(parts);
}

void CompileDefint() {
  StatementParts parts;
  ReadDeclaration(parts);
  EmitDefint(parts);
}

}  // namespace vornc
