// vornsim's way to VORN BASIC: the program compiled in memory by vornc's own code; where vornc
// stops, the checker reports each use of an undefined name.
#pragma once

#include <string>

#include "vornsim/run.h"

namespace vornsim {

// Compiles the VORN BASIC program in file into vornc's exact assembly text and the source line
// of each assembly line. Returns 0; or, after saying why on standard error, 1 when vornc stops
// for an undefined variable (each use reported as vorncheck reports it) and 3 when the file
// cannot be read.
int CompileBasicProgram(const std::string& file, std::string& assembly, BasicLines& lines);

}  // namespace vornsim
