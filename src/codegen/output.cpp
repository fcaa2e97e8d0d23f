// print and print.b: texts and variables handed to the target's console services.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// A text stands in the code: a jump passes over it, S<n+1> names it, S<n> resumes.
void CompileText() {
  for (std::size_t i = 0; i < Token.Size(); ++i) {
    if (Token[i] == '"') Token[i] = '\'';
  }
  const std::int64_t n = LabelCounter;
  EmitCode("jmp", "S", n);
  EmitGeneratedLabel(n + 1);
  LineWriter line(AsmFile);
  line << "\tdb\t" << Token.View() << ",0";
  line.End();
  EmitGeneratedLabel(n);
  EmitCode("ldx", "#S", n + 1);
  EmitCode("int", "$23");
  LabelCounter = n + 2;
}

}  // namespace

void CompilePrint() {
  ScanWord(Cursor, ';');
  if (Token.Front() == '"') {
    CompileText();
    return;
  }
  CheckDefined(Token.View());
  EmitCode("ldx", Token.View());
  EmitCode("int", "$24");
}

void CompilePrintByte() {
  ScanWord(Cursor, ';');
  CheckDefined(Token.View());
  EmitCode("ldaa", Token.View());
  EmitCode("int", "$25");
}

}  // namespace vornc
