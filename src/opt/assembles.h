// Whether a program the optimizer read assembles, told from its lines where their forms leave
// no doubt, so that vornc's own output needs no assembly of its own before it is optimized.
#pragma once

#include <vector>

#include "opt/facts.h"
#include "opt/program.h"

namespace vornopt {

// True when the assembler takes lines, a program as ReadProgram read it whose facts were
// gathered: every name is a plain label name that names no instruction or directive, every
// operand is a number, a defined name or a literal whose value fits, every data line is
// zeros or texts, every branch reaches its label, and the program stays below $FFFF. False
// when any line leaves a doubt: then only the assembler can tell (the answer is never true
// for a program it refuses, and false for some it takes).
bool SurelyAssembles(const std::vector<Line>& lines, const Facts& facts);

}  // namespace vornopt
