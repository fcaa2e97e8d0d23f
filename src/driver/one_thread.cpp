// The compile without threads (the wasm build, VORNC_ONE_THREAD): no source is compiled ahead,
// so the line loop compiles every file, and the calls that only a compile ahead makes are never
// reached.
#include <cstdlib>

#include "driver/compile_ahead.h"

namespace vornc {

AheadSettings& AheadSettingsOfRuns() {
  static AheadSettings settings;
  return settings;
}

int ThreadsAheadFor(int) { return 0; }

bool CompilesAhead(std::uint64_t) { return false; }

void StopCompilingAhead() {}

void StartCompilingAhead(int, std::uint64_t) { std::abort(); }
const Stretch& AwaitStretch(std::uint64_t) { std::abort(); }
void ReleaseStretch(std::uint64_t) { std::abort(); }
void ShareDeclaredNames(std::size_t) { std::abort(); }
bool TakeStretch(const Stretch&) { std::abort(); }

}  // namespace vornc
