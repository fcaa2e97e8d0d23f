#include "driver/frame.h"

#include "codegen/emit.h"

namespace vornc {

void EmitPrologue() {
  LineWriter out(AsmFile);
  EmitCode(out, "jmp", "startup");
  out << "\tdb\t'" << kCopyright << '\'';
  out.EndLine();
  EmitLine(out, "startup");
}

void EmitLibrary() {
  LineWriter out(AsmFile);
  for (std::string_view line : kLibraryLines) EmitLine(out, line);
}

}  // namespace vornc
