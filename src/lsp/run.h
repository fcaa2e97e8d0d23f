// vornls as a whole: its command line, and the server on a pair of file descriptors.
#pragma once

#include <string>
#include <vector>

namespace vornls {

inline constexpr int kBadUsage = 2;  // a bad command line

// Runs vornls with the arguments after the program's name, reading the client's messages from
// in and writing the server's to out; the exit status: 0 after shutdown and exit (and for
// --help, --version), 1 when the input ends or exit comes without shutdown, 2 for a bad
// command line.
int RunVornls(const std::vector<std::string>& args, int in, int out);

}  // namespace vornls
