// goto, gosub, return, end and stop: one line each.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"

namespace vornc {

void CompileGoto() {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jmp");
  out.End();
}

void CompileGosub() {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jsr");
  out.End();
}

void CompileReturn() {
  ScanWord(Cursor, ';');
  LineWriter out(AsmFile);
  EmitCode(out, "rts");
  out.End();
}

void CompileEnd() {
  LineWriter out(AsmFile);
  EmitCode(out, "int", "$38");
  out.End();
}

void CompileStop() {
  LineWriter out(AsmFile);
  EmitCode(out, "int", "$38");
  out.End();
}

}  // namespace vornc
