// goto, gosub, return, end and stop: one line each.
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"

namespace vornc {

namespace {

// Writes a jump to the user label that runs from Cursor up to ";": mnemonic "\tL" + label.
void EmitJumpToLabel(ShortText mnemonic) {
  ScanWord(Cursor, ';');
  LineWriter line(AsmFile);
  line << '\t' << mnemonic << "\tL" << Token;
  line.End();
}

}  // namespace

void CompileGoto() { EmitJumpToLabel("jmp"); }

void CompileGosub() { EmitJumpToLabel("jsr"); }

void CompileReturn() {
  ScanWord(Cursor, ';');
  EmitCode("rts");
}

void CompileEnd() { EmitCode("int", "$38"); }

void CompileStop() { EmitCode("int", "$38"); }

}  // namespace vornc
