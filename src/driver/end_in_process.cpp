/*
 * Ends a run with an exception inside RunInProcess, elsewhere with the process.
 */
#include "driver/end_in_process.h"

#include <cstdlib>

#include "common/failure.h"

namespace vornc {

void EndProcess(int status) {
  if (end_in_process::ActiveRuns == 0) std::_Exit(status);
  throw RunEnded{status};
}

}  // namespace vornc
