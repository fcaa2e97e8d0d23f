// The statement dispatcher, which the line loop calls for each line. The statement compilers it
// calls are in codegen/catalogue.h.
#pragma once

namespace vornc {

struct LineReading;

// Compiles the line in LineBuffer: a statement, a user label, or nothing.
void CompileLine();

// Compiles the line as CompileLine does, with the same scans, look-ups and lines, and keeps in
// reading what it read. Only a compile that is heard uses it, so vornc's own run keeps the
// dispatch of one look-up and one call.
void CompileLineKeeping(LineReading& reading);

// Reads the line as CompileLineKeeping does and keeps the reading, makes the same declarations
// and the same look-ups in the same order, but writes no line: for a listener that drops the
// output (vorncheck, vornls). True when the compile would have written lines for the line.
bool CompileLineWithoutLines(LineReading& reading);
}  // namespace vornc
