// The ways a run ends early, for every layer: a failed file or console operation, and a stop.
// They hand on what was written and end through EndProcess, which is not defined here: each
// program links the end it wants (vornc_end_process, whose EndProcess ends the process, or
// vornc_end_in_process, for a program that runs compiles inside itself; driver/end_in_process.h),
// so that no layer calls up into the driver.
#pragma once

#include <string_view>

namespace vornc {

// Shows "Runtime error NNN at OPERATION FILE." on the console and ends the run with status code.
[[noreturn]] void RunTimeError(int code, std::string_view operation, std::string_view file);

// Ends the run early: hands every line written so far to the output file and the console,
// then ends the process with status.
[[noreturn]] void StopRun(int status);

// Forgets an earlier run-time error (part of the driver's ResetState).
void ResetFailures();

// Ends the process with status. This is the one place the process ends; a program that runs
// the compiler in-process links vornc_end_in_process, whose version leaves the run instead
// (driver/end_in_process.h).
[[noreturn]] void EndProcess(int status);

}  // namespace vornc
