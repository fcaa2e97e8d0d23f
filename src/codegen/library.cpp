/*
 * Copies kLibraryLines to AsmFile in array order; entries carry their own TABs, and EmitLine adds
 * only the line end.
 */
#include "codegen/library.h"

#include "codegen/emit.h"

namespace vornc {

void EmitLibrary() {
  LineWriter out(AsmFile);
  for (std::string_view line : kLibraryLines) EmitLine(out, line);
  out.End();
}

}  // namespace vornc
