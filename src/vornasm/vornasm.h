// The vornasm program: command line, reading, assembling, writing and the exit status.
#pragma once

namespace vornasm {

// Exit statuses of vornasm.
constexpr int kStatusWritten = 0;  // every output is written
constexpr int kStatusFailed = 1;   // errors in the input, or a file that cannot be read or written
constexpr int kStatusBadUse = 2;   // a bad command line

// Runs vornasm with its command line; returns the exit status.
int RunAssembler(int argc, const char* const* argv);

}  // namespace vornasm
