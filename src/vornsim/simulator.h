// The vornsim program: command line, reading, assembling, running and the exit status.
#pragma once

namespace vornsim {

// Exit statuses of vornsim.
constexpr int kStatusEnded = 0;          // the program ended through service $38
constexpr int kStatusAssemblyError = 1;  // the text could not be assembled
constexpr int kStatusRunTimeFault = 2;   // the program faulted while it ran
constexpr int kStatusBadUse = 3;         // a bad command line or an unreadable file

// Runs vornsim with its command line; returns the exit status.
int RunSimulator(int argc, const char* const* argv);

}  // namespace vornsim
