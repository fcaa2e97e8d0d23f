#include "vornsim/run.h"

#include "vornsim/runner.h"

namespace vornsim {

namespace {

template <bool kProfile>
RunOutcome RunWith(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace) {
  Runner<kProfile> runner{image, options, out, trace, {}};
  mc6800::Cpu& cpu = runner.outcome.cpu;
  cpu.pc = image.start;
  cpu.swi_services = options.builtin_services;
  cpu.window = options.device;
  NoStop no_stop;
  runner.RunUntil(no_stop);
  runner.outcome.has_previous = runner.has_previous;
  runner.outcome.previous = runner.previous;
  if constexpr (kProfile) options.profiler->Finish(runner.outcome.instructions, runner.outcome.cycles);
  return runner.outcome;
}

}  // namespace

RunOutcome Run(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace) {
  return options.profiler != nullptr ? RunWith<true>(image, options, out, trace)
                                     : RunWith<false>(image, options, out, trace);
}

}  // namespace vornsim
