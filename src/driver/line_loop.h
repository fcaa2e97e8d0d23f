// The line loop, the one loop that reads and compiles source lines: the run's, for every line of
// a source or those of a stretch it compiles itself, and a thread's that compiles a stretch
// ahead of the run. What each does around a line is its follower's; the loop is inlined into
// each, so a follower costs only what it does.
#pragma once

#include <cstdint>

#include "codegen/catalogue.h"
#include "codegen/statements.h"
#include "driver/source_file.h"

namespace vornc {

// How the line loop ended.
enum class LinesEnd {
  kUntil,    // the next line starts at or behind until
  kSource,   // no line is left in the source (or a read failed where no failure is reported)
  kStopped,  // the follower stopped it, after the line just read or compiled
};

// How the line loop compiles each line.
// kPlain: CompileLine. kKeepsReading: CompileLineKeeping, into the follower's member reading (a
// LineReading). kWithoutLines: CompileLineWithoutLines, the same, writing no line; the
// follower's member wrote says whether the line would have written any.
enum class LineCompile { kPlain, kKeepsReading, kWithoutLines };

// A follower of the line loop has kBounded (whether only the lines that start before until are
// read), kCompile (a LineCompile) and three steps, each inlined: BeforeLine(offset) before the
// line that starts at offset is read, LineRead() when it is stored in LineBuffer and
// LineCompiled() when it is compiled; false from either of the last two stops the loop.
template <class Follower>
[[gnu::always_inline]] inline LinesEnd CompileLinesOf(SourceFile& source, std::uint64_t until,
                                                      Follower& follower) {
  for (;;) {
    // Where the line starts; a refill in AtEnd leaves it as it is. Not worked out where unused.
    const std::uint64_t at = source.Offset();
    if (Follower::kBounded && at >= until) return LinesEnd::kUntil;
    if (source.AtEnd()) return LinesEnd::kSource;
    follower.BeforeLine(at);
    source.ReadLine();
    if (!follower.LineRead()) return LinesEnd::kStopped;
    if constexpr (Follower::kCompile == LineCompile::kKeepsReading) {
      CompileLineKeeping(follower.reading);
    } else if constexpr (Follower::kCompile == LineCompile::kWithoutLines) {
      follower.wrote = CompileLineWithoutLines(follower.reading);
    } else {
      CompileLine();
    }
    if (!follower.LineCompiled()) return LinesEnd::kStopped;
  }
}

}  // namespace vornc
