// The statement dispatcher, which the line loop calls for each line. The statement compilers it
// calls are in codegen/catalogue.h.
#pragma once

namespace vornc {

// Compiles the line in LineBuffer: a statement, a user label, or nothing.
void CompileLine();
}  // namespace vornc
