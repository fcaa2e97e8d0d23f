// libFuzzer target: arbitrary bytes as a whole source file, through the reading rules, every
// statement and the report, in process. Every run must end normally or with the
// undefined-variable stop, leave no descriptor open, and give an output and a console with
// every property of properties.h. Each input is then compiled a second time, read from a
// pipe in pieces of a few bytes: that run must give the same bytes, so neither what an
// earlier run left behind nor where the reads of the source end may change anything. A third
// run compiles it in stretches of a few bytes on threads ahead of the run, which must give the
// same bytes again. Anything else aborts, which libFuzzer reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/compile_ahead.h"
#include "in_process.h"
#include "properties.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const in_process::Run& run) {
  std::fprintf(stderr, "vornc_fuzz: %s (exit status %d)\n", what.c_str(), run.status);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const in_process::Run run = in_process::Compile({reinterpret_cast<const char*>(data), size});
  if (run.descriptors_leaked) Fail("a descriptor was left open", run);
  properties::End end;
  if (run.status == 0 && !run.ended_early) {
    end = properties::End::kComplete;
  } else if (run.status == 1 && run.ended_early) {
    end = properties::End::kUndefinedStop;
  } else {
    Fail("the run ended in an unexpected way", run);
  }
  if (std::string problem = properties::CheckOutput(run.output, end, run.label_counter);
      !problem.empty()) {
    Fail(problem, run);
  }
  if (std::string problem = properties::CheckConsole(run.console, end); !problem.empty())
    Fail(problem, run);

  const in_process::Run again = in_process::Compile({reinterpret_cast<const char*>(data), size},
                                                    in_process::Feed::kPipeInPieces);
  if (again.status != run.status || again.output != run.output || again.console != run.console ||
      again.label_counter != run.label_counter || again.descriptors_leaked) {
    Fail("the same source read from a pipe in pieces gave another result", again);
  }

  // The stretches' size and the window depend on the input, so that the fuzzer varies them.
  vornc::AheadSettings& settings = vornc::AheadSettingsOfRuns();
  const vornc::AheadSettings saved = settings;
  settings.stretch_size = 1 + size % 23;
  settings.window = size % 3 == 0 ? 0 : 40;
  settings.threads = 2;
  settings.least_file_size = 0;
  const in_process::Run ahead = in_process::Compile({reinterpret_cast<const char*>(data), size});
  settings = saved;
  if (ahead.status != run.status || ahead.output != run.output || ahead.console != run.console ||
      ahead.label_counter != run.label_counter || ahead.descriptors_leaked) {
    Fail("the same source compiled in stretches ahead gave another result", ahead);
  }
  return 0;
}
