/*
 * Ends a run early, by a throw when a RunInProcess on this thread can catch it.
 */
#include "driver/end_in_process.h"

#include <cstdlib>

#include "common/failure.h"

namespace vornc {

void EndProcess(int status) {
#if defined(__cpp_exceptions)
  if (end_in_process::ActiveRuns == 0) std::_Exit(status);
  throw RunEnded{status};
#else
  std::_Exit(status);
#endif
}

}  // namespace vornc
