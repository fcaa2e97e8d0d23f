/*
 * Ends the process without destructors or atexit handlers, so StopRun flushes first.
 */
#include <unistd.h>

#include "common/failure.h"

namespace vornc {

void EndProcess(int status) { ::_exit(status); }

}  // namespace vornc
