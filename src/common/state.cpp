#include "common/state.h"

namespace vornc {

LinePiece SavedName;
std::int64_t LineNumber = 0;
std::int64_t LabelCounter = 0;
OutputFile AsmFile;
OutputFile Console;

}  // namespace vornc
