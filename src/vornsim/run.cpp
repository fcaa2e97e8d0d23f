/*
 * Runs an image by picking one of four instantiations of the runner, by profiling and by tracing,
 * which readies the Cpu, runs it and closes the accounts of devices and profiler.
 */
#include "vornsim/run.h"

#include "vornsim/runner.h"

namespace vornsim {

namespace {

template <bool kProfile, bool kShows>
RunOutcome RunWith(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace) {
  // The outcome named, not {}: g++ -O3 then no longer takes its text for uninitialized.
  Runner<kProfile, kShows> runner{image, options, out, trace, RunOutcome{}};
  mc6800::Cpu& cpu = runner.outcome.cpu;
  cpu.pc = image.start;
  cpu.swi_services = options.builtin_services;
  cpu.devices = options.devices;
  cpu.devices.KeepTime(&runner.outcome.cycles);
  NoStop no_stop;
  runner.RunUntil(no_stop);
  // The devices get the final cycle total while the count is still attached.
  for (int i = 0; i < cpu.devices.Count(); ++i) cpu.devices.At(i).RunEnds(runner.outcome.cycles);
  cpu.devices.KeepTime(nullptr);  // the outcome outlives the count it pointed to
  runner.outcome.has_previous = runner.has_previous;
  runner.outcome.previous = runner.previous;
  // Calls still open, as when the run stops inside a subroutine, are charged up to these totals.
  if constexpr (kProfile)
    options.profiler->Finish(runner.outcome.instructions, runner.outcome.cycles);
  // The outcome is a member, which a plain return would not move.
  return std::move(runner.outcome);
}

}  // namespace

RunOutcome Run(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace) {
  const bool shows = options.trace || options.trace_basic;
  // Only a non-null profiler selects kProfile, so RunWith dereferences it without a test.
  if (options.profiler != nullptr) {
    return shows ? RunWith<true, true>(image, options, out, trace)
                 : RunWith<true, false>(image, options, out, trace);
  }
  return shows ? RunWith<false, true>(image, options, out, trace)
               : RunWith<false, false>(image, options, out, trace);
}

}  // namespace vornsim
