// vornopt's library: vornc's assembly text in, a faster and smaller program out that prints the
// same and ends the same way, with the BASIC line of every line kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "opt/program.h"
#include "opt/rewrite.h"
#include "opt/rules.h"

namespace vornopt {

struct Optimized {
  std::string text;                   // the program, each line ended by CR LF as vornc ends them
  std::vector<std::int64_t> sources;  // the BASIC line of each line of text; 0 for the frame
  std::vector<Applied> applied;       // every rule applied, in order
  std::vector<std::string> passes;    // the whole-program passes that changed something
};

// Optimizes the program in input (its lines, as mcasm::SplitLines cuts them) at level.
// source_lines, when not empty, holds the BASIC line of each input line. At -O0 the lines are
// copied as they are. Returns false, with refusal set, for a program it cannot prove it
// understands; then out is untouched. Without count_cycles the cycles of out.applied stay 0
// (only --report says them).
bool Optimize(const std::vector<std::string_view>& input,
              const std::vector<std::int64_t>& source_lines, Level level, Optimized& out,
              Refusal& refusal, bool count_cycles = true);

// For a tool that optimizes a program on its way (vornasm -O, vornsim -O): replaces text, and
// sources when it is not empty (the BASIC line of each line of text), by the program optimized
// at -O2. A program it refuses stays as it is, and a note on standard error says why, as
// "NAME:LINE: note: ..." (LINE the BASIC line when sources has it).
void OptimizeOnTheWay(const std::string& name, std::string& text,
                      std::vector<std::int64_t>& sources);

}  // namespace vornopt
