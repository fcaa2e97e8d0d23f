#include "common/state.h"

namespace vornc {

thread_local constinit LinePiece SavedName;
std::int64_t LineNumber = 0;
thread_local constinit std::int64_t LabelCounter = 0;
thread_local constinit OutputFile AsmFile;
OutputFile Console;

}  // namespace vornc
