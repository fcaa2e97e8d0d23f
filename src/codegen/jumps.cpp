// goto, gosub, return, end and stop: one line each.
#include "codegen/catalogue.h"
#include "codegen/emit.h"

namespace vornc {

void EmitGoto(const StatementParts& parts) {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jmp", parts.label);
  out.End();
}

void EmitGosub(const StatementParts& parts) {
  LineWriter out(AsmFile);
  EmitJumpToLabel(out, "jsr", parts.label);
  out.End();
}

void EmitReturn(const StatementParts&) {
  LineWriter out(AsmFile);
  EmitCode(out, "rts");
  out.End();
}

// end and stop write the same line.
void EmitProgramEnd(const StatementParts&) {
  LineWriter out(AsmFile);
  EmitCode(out, "int", "$38");
  out.End();
}

void CompileGoto() {
  StatementParts parts;
  ReadJump(parts);
  EmitGoto(parts);
}

void CompileGosub() {
  StatementParts parts;
  ReadJump(parts);
  EmitGosub(parts);
}

void CompileReturn() {
  StatementParts parts;
  ReadRest(parts);
  EmitReturn(parts);
}

void CompileEnd() {
  StatementParts parts;
  ReadNothing(parts);
  EmitProgramEnd(parts);
}

// A stop ends the program exactly as an end does.
void CompileStop() { CompileEnd(); }

}  // namespace vornc
