// vornopt's command line: reads vornc's assembly, optimizes it and writes it whole.
#pragma once

namespace vornopt {

// The exit statuses.
constexpr int kStatusWritten = 0;
constexpr int kStatusRefused = 1;  // a program it cannot prove, or a file it cannot read or write
constexpr int kStatusBadUse = 2;

// Runs vornopt with its command line; returns the exit status.
int RunOptimizer(int argc, const char* const* argv);

}  // namespace vornopt
