// A large generated program for the exports' clients: many forward branches close to the end
// of their range, across storage, labels alone and "*" in the zero page and above it.
#pragma once

#include <string>

namespace vornasm_testing {

// About lines lines of assembly text from org $0000; the same seed gives the same program.
std::string ForwardBranchProgram(unsigned seed, int lines);

}  // namespace vornasm_testing
