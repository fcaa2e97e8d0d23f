// What a run does when it is interrupted (SIGINT, SIGTERM, SIGHUP) while it writes its output.
#pragma once

#include <sys/types.h>

namespace vornc {

// From now on a signal that ends the run says so on standard error and, when the output is a
// regular file (of that name, device and inode), removes it, since it would be cut in the
// middle of a line; the run then ends as the signal ends it (128 + its number, in a shell). A
// file the name reaches only through a symbolic link is emptied instead. Whatever the output
// is, the source is never touched.
void RemoveOutputOnSignal(const char* name, bool regular, dev_t device, ino_t inode, int fd);

// The output is complete, or the compile is over: the signals end the run as they did before.
void KeepOutputOnSignal();

}  // namespace vornc
