// vorncheck as a whole: the command line, the files, the report and the exit status.
#pragma once

#include <string>
#include <vector>

namespace vorncheck {

// Exit statuses.
inline constexpr int kClean = 0;        // no error reported
inline constexpr int kErrors = 1;       // an error was reported
inline constexpr int kBadUsage = 2;     // a bad command line, or a file that cannot be read
inline constexpr int kWriteFailed = 3;  // the report or the annotated file cannot be written

// Runs vorncheck with the arguments after the program's name; the report goes to err (the text
// form) or out (JSON), and the exit status is returned.
int RunVorncheck(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace vorncheck
