// The state shared by the whole run. It lives from start to exit; only the driver sets it up.
#pragma once

#include <cstdint>

#include "common/line_piece.h"
#include "common/output_file.h"

namespace vornc {

// Holds a name while Token is reused: an assignment's target, a comparison's left operand. Like
// Token it is a view of the line being compiled.
extern thread_local constinit LinePiece SavedName;
// One past the number of the line being compiled; 1 at the start. It and LabelCounter count in
// 64 bits, so that neither wraps in any source a file can hold: in 16 bits, lines from 32,768 on
// would be reported with negative numbers, and generated labels would repeat.
extern std::int64_t LineNumber;
// The number of the next generated label S<n>; 0 at the start, only ever advanced.
extern thread_local constinit std::int64_t LabelCounter;
// The assembly file the statements append their lines to.
extern thread_local constinit OutputFile AsmFile;
// Standard output: banner, progress, report and messages.
extern OutputFile Console;

}  // namespace vornc
