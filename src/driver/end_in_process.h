// For a program that runs the compiler inside itself and goes on after a run that ended early
// (a stop, a failed read): it links vornc_end_in_process instead of vornc_end_process, and runs
// each compile through RunInProcess. EndProcess then throws RunEnded, so every frame of the run
// is left by unwinding, and RunInProcess catches it. Built without exceptions (the wasm build,
// where each run of a tool is an instance of its own) a run that ends early ends the instance,
// with its status, as vornc's own run does.
#pragma once

#include <utility>

namespace vornc {

// What EndProcess throws inside RunInProcess.
struct RunEnded {
  int status;
};

// How a run in process ended: the status, and whether it ended through EndProcess.
struct InProcessEnd {
  int status = 0;
  bool ended_early = false;
};

namespace end_in_process {
// How many RunInProcess calls are under way on this thread; outside them EndProcess ends the
// process.
inline thread_local int ActiveRuns = 0;
}  // namespace end_in_process

// Runs compile(), which returns an exit status, and catches the end of a run that ended early.
// The next compile's ResetState closes what such a run left open.
template <typename Compile>
InProcessEnd RunInProcess(Compile&& compile) {
  ++end_in_process::ActiveRuns;
  InProcessEnd end;
#if defined(__cpp_exceptions)
  try {
    end.status = std::forward<Compile>(compile)();
  } catch (const RunEnded& ended) {
    end = {ended.status, true};
  }
#else
  end.status = std::forward<Compile>(compile)();
#endif
  --end_in_process::ActiveRuns;
  return end;
}

}  // namespace vornc
