/*
 * Writes the assembly file's opening lines.
 */
#include "driver/frame.h"

#include "codegen/emit.h"

namespace vornc {

void EmitPrologue() {
  LineWriter out(AsmFile);
  // Without the jump, execution would run into the banner's bytes.
  EmitCode(out, "jmp", "startup");
  out << "\tdb\t'" << kCopyright << '\'';
  out.EndLine();
  EmitLine(out, "startup");
  out.End();
}

}  // namespace vornc
