// The one seam through which a compile is heard: what the lower layers report to anyone who
// follows a compile more closely than vornc's own run does (a thread that compiles a stretch of
// the source ahead of the run, a checker that explains a program). The driver owns it: it sets
// Listener for the thread a compile runs on, and each lower layer reports at exactly one guarded
// place: the scanner a read behind the line's end, the label writer a label number, the variable
// table a name that is not declared. vornc's plain run has no listener, and each of those places
// then costs one test of a null pointer. The scanner and the label writer only note what they
// saw, in the listener's LineNotes, without a call (HACKING.md says what a call would cost);
// the listener reads the notes when the line ends.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/line_piece.h"

namespace vornc {

struct LineReading;

// A scan read the positions from to to (from <= to) of the line buffer, all behind the line's
// end: what earlier lines left there (LineOrigins tells which), the guards at 256 and 257, or
// code 0 beyond them.
struct BehindLineRead {
  int from;
  int to;
};

// The digits of generated label number were written, size of them, at offset in the output text
// (as OutputFile::Written counts).
struct LabelNote {
  std::uint64_t offset;
  std::int64_t number;
  std::size_t size;
};

// What the scanner and the label writer noted while one line was compiled, in the order they
// happened. One statement makes at most seven scans and a few stop-character reads and writes
// at most four label numbers, so the room is never short; were it short, overflowed is set and
// what did not fit is lost.
struct LineNotes {
  static constexpr int kMostReads = 16;
  static constexpr int kMostLabels = 8;

  std::array<BehindLineRead, kMostReads> reads{};
  std::array<LabelNote, kMostLabels> labels{};
  int read_count = 0;
  int label_count = 0;
  bool overflowed = false;

  void NoteRead(int from, int to) {
    if (read_count == kMostReads) {
      overflowed = true;
      return;
    }
    reads[static_cast<std::size_t>(read_count++)] = {from, to};
  }
  void NoteLabel(std::uint64_t offset, std::int64_t number, std::size_t size) {
    if (label_count == kMostLabels) {
      overflowed = true;
      return;
    }
    labels[static_cast<std::size_t>(label_count++)] = {offset, number, size};
  }
  void Clear() {
    read_count = 0;
    label_count = 0;
    overflowed = false;
  }
};

// What a compile reports, on the thread that compiles, in the order it happens.
class CompileListener {
 public:
  // Noted for the line being compiled; the line loop clears them before each line.
  LineNotes notes;
  // What the compile read from the line (codegen/catalogue.h), set before each LineEnds: the
  // listener takes the line's pieces from here rather than reading the line again.
  const LineReading* reading = nullptr;

  // A source line is stored in LineBuffer and is about to be compiled. number counts from 1;
  // output_offset is where its assembly lines begin in the output text (in a compile without
  // lines, the number of lines before it that would have written).
  virtual void LineBegins(std::int64_t number, std::uint64_t output_offset) = 0;
  // The line is compiled: its assembly lines end at output_offset, notes holds what its scans
  // read behind its end and the label numbers it wrote, and LineBuffer still holds it.
  virtual void LineEnds(std::uint64_t output_offset) = 0;
  // The source lines are all compiled; what follows in the output is the library block.
  virtual void LinesEnd(std::uint64_t output_offset) = 0;
  // A statement looked name up, exactly as scanned, and it is not declared. True: the compile goes
  // on as if it were (the name is not declared by that); false: the undefined-variable stop,
  // which ends the run (LineEnds is not called for the line).
  virtual bool NameNotFound(LinePiece name) = 0;

 protected:
  ~CompileListener() = default;
};

// Listener, the listener of the compile on this thread, is in common/state.h with the rest of the
// compile's state: null for vornc's own run; each thread that compiles ahead sets its own, so a
// listener is only ever called from the thread it was set on, and a compile with a listener runs
// its lines one after the other on that thread.

// Which line last wrote each position of the line buffer, for a listener that wants to say which
// line left a character behind a shorter one: Store(number, LineBuffer.length) at each
// LineBegins.
class LineOrigins {
 public:
  static constexpr int kPositions = 255;

  // The line numbered number, length characters long, was stored. A line overwrites every
  // earlier line that was no longer than it, so only the lines each shorter than the one before
  // them are kept: the store is a pop or two, not a write per position.
  void Store(std::int64_t number, int length) {
    length = std::min(length, kPositions);
    if (length == 0) return;
    while (count_ > 0 && kept_[count_ - 1].length <= length) --count_;
    kept_[count_++] = {number, length};
  }
  // The line that last wrote position, or 0 when no line reached it (code 0 from the start, or a
  // guard position): the latest kept line that reached it.
  [[nodiscard]] std::int64_t LeftBy(int position) const {
    if (position < 1 || position > kPositions) return 0;
    for (std::size_t i = count_; i > 0; --i) {
      if (kept_[i - 1].length >= position) return kept_[i - 1].number;
    }
    return 0;
  }

 private:
  struct Kept {
    std::int64_t number;
    int length;
  };
  // From the oldest and longest to the latest and shortest; at most one line per length.
  std::array<Kept, kPositions> kept_{};
  std::size_t count_ = 0;
};

}  // namespace vornc
