#include "common/state.h"

namespace vornc {

std::string_view SavedName;
std::int64_t LineNumber = 0;
std::int64_t LabelCounter = 0;
OutputFile AsmFile;
OutputFile Console;

}  // namespace vornc
