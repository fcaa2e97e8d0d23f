// Where a file that is not there yet would be made, so that two names of one such file are
// told apart from two files.
#pragma once

#include <string>

namespace wholefiles {

// The absolute path of path, with symbolic links resolved as far as it exists and "." and ".."
// taken out; empty when it cannot be told.
std::string PlannedPath(const std::string& path);

}  // namespace wholefiles
