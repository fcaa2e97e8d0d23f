// The source file as the checker needs it besides vornc's reader: one that can be read again,
// and a look for a Ctrl-Z.
#pragma once

#include <cstdint>

namespace vorncheck {

// A memory file holding everything fd gives, from its start, for a source that is no regular
// file (a pipe, a terminal), so that its lines can be read again for the report; -1 with errno
// on failure.
int RegularCopyOf(int fd);

// Whether the file holds a Ctrl-Z anywhere in its first size bytes.
bool HoldsCtrlZ(int fd, std::uint64_t size);

}  // namespace vorncheck
