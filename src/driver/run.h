// One run of the compiler, from the banner to the exit status.
#pragma once

namespace vornc {

// Compiles argv[1] into argv[2]; returns the exit status of a run that was not ended early.
int RunCompiler(int argc, char** argv);

// Gives all shared state its start values, as at the start of a process, and closes the
// files that an earlier run in the same process left open when it stopped early.
void ResetState();

// Forgets an earlier run-time error (part of ResetState).
void ResetFailures();

}  // namespace vornc
