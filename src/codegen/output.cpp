// print and print.b: texts and variables handed to the target's console services.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// A text stands in the code: a jump passes over it, S<n+1> names it, S<n> resumes.
// Every double quote of the text, the outer ones too, is written as an apostrophe.
void CompileText() {
  const std::int64_t n = LabelCounter;
  EmitCode("jmp", "S", n);
  EmitGeneratedLabel(n + 1);
  LineWriter line(AsmFile);
  line << "\tdb\t";
  for (char c : Token) line << (c == '"' ? '\'' : c);
  line << ",0";
  line.End();
  EmitGeneratedLabel(n);
  EmitCode("ldx", "#S", n + 1);
  EmitCode("int", "$23");
  LabelCounter = n + 2;
}

}  // namespace

void CompilePrint() {
  ScanWord(Cursor, ';');
  if (Token.front() == '"') {
    CompileText();
    return;
  }
  CheckDefined(Token);
  EmitCode("ldx", Token);
  EmitCode("int", "$24");
}

void CompilePrintByte() {
  ScanWord(Cursor, ';');
  CheckDefined(Token);
  EmitCode("ldaa", Token);
  EmitCode("int", "$25");
}

}  // namespace vornc
