// The source file as the checker needs it besides vornc's reader: a look for a Ctrl-Z.
#pragma once

#include <cstdint>

namespace vorncheck {

// Whether the file holds a Ctrl-Z anywhere in its first size bytes.
bool HoldsCtrlZ(int fd, std::uint64_t size);

}  // namespace vorncheck
