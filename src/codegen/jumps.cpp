// goto, gosub, return, end and stop: one line each.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"

namespace vornc {

void CompileGoto() {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jmp");
}

void CompileGosub() {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jsr");
}

void CompileReturn() {
  ScanWord(Cursor, ';');
  LineWriter out(AsmFile);
  EmitCode(out, "rts");
}

void CompileEnd() {
  LineWriter out(AsmFile);
  EmitCode(out, "int", "$38");
}

void CompileStop() {
  LineWriter out(AsmFile);
  EmitCode(out, "int", "$38");
}

}  // namespace vornc
