// Compiling a large source file on several threads at once. The file is cut into stretches of
// a fixed number of bytes, and a line belongs to the stretch in which it starts. Threads of
// their own compile the stretches ahead of the run, each from what it can know by itself: no
// variable declared, label numbers counted from 0, and of the characters earlier lines leave
// behind a short line only those of the lines just before the stretch. What a stretch's lines
// assumed is noted with them: the names they took for declared, where they wrote label numbers,
// and whether a scan read a character no line known had left. The run takes the stretches in
// order: it checks the names, writes the lines with its own label numbers, and compiles itself,
// line by line, whatever a thread could not (a guessed character, an undefined variable, a
// failed read), so the output, the console and the way a run ends are those of the line loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/compile_listener.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

struct AheadSettings {
  std::uint64_t stretch_size = 32 * 1024;
  // How much of the source before a stretch is read for the characters its lines left.
  std::uint64_t window = 2 * 1024;
  // The threads that compile ahead (by default as many as pay on the processors this process
  // may use), and how many stretches each may have done ahead.
  static constexpr int kFromProcessors = -1;
  int threads = kFromProcessors;
  int stretches_per_thread = 2;
  // Smaller files are compiled by the line loop alone.
  std::uint64_t least_file_size = 1024 * 1024;
};

// The settings of the runs to come; the tests cut sources into stretches of a few bytes.
AheadSettings& AheadSettingsOfRuns();

// How many threads compile ahead on this many processors. The run itself and the thread that
// writes the output take two; a thread ahead pays only when it has a processor of its own beside
// them (on one or two processors the file compiles fastest, and with the least work, by the line
// loop), and more than four gain nothing more (HACKING.md has the figures).
int ThreadsAheadFor(int processors);

// A label number a stretch's lines wrote, in the stretch's text: its digits, counted from 0 at
// the stretch's start, are size characters at offset. Kept small, since a stretch holds
// thousands: its text and its label numbers stay far below the limits of the fields.
struct LabelUse {
  std::uint32_t offset;
  std::uint32_t number;
  std::uint32_t size;
};

// The label numbers a stretch's lines wrote, in order. The room grows as they come and is kept
// from stretch to stretch; it is untouched memory until used.
class LabelUses {
 public:
  // Forgets them, keeping the room.
  void Clear() { count_ = 0; }
  // Appends the count notes of one line (at most LineNotes::kMostLabels).
  void Append(const LabelNote* notes, int count) {
    if (count == 0) return;
    const std::size_t at = count_;
    if (room_ - at < LineNotes::kMostLabels) Grow();
    LabelUse* to = notes_.get() + at;
    const LabelNote* const end = notes + count;
    do {
      *to++ = {static_cast<std::uint32_t>(notes->offset), static_cast<std::uint32_t>(notes->number),
               static_cast<std::uint32_t>(notes->size)};
    } while (++notes != end);
    count_ = at + static_cast<std::size_t>(count);
  }
  // The label numbers, in the order they were written.
  [[nodiscard]] const LabelUse* begin() const { return notes_.get(); }
  [[nodiscard]] const LabelUse* end() const { return notes_.get() + count_; }
  [[nodiscard]] std::size_t size() const { return count_; }

 private:
  void Grow();
  std::unique_ptr<LabelUse[]> notes_;
  std::size_t count_ = 0;
  std::size_t room_ = 0;
};

// One stretch as a thread compiled it ahead of the run.
struct Stretch {
  enum class End {
    kBoundary,  // every line that starts in the stretch is compiled
    kSource,    // the source ends in the stretch, behind its compiled lines
    kCut,       // the lines from stop_offset on are left to the run
  };

  std::uint64_t index = 0;
  std::uint64_t start = 0;  // where the stretch begins in the file
  std::uint64_t until = 0;  // where the next begins; the last has no end
  End end = End::kCut;
  std::uint64_t stop_offset = 0;  // for kCut: the start of the first line left to the run
  std::uint64_t lines = 0;
  std::int64_t labels = 0;  // the label numbers used, counted from 0
  // The assembly text, with label numbers counted from 0 at the places noted.
  std::unique_ptr<char[]> text;
  std::size_t text_size = 0;
  // The label numbers written, counted from 0 at the stretch's start, at offsets in its text.
  LabelUses label_uses;
  NameTable names;
  // The names the lines took for declared before the stretch, in the order first looked up
  // (stored in names, as names without an entry).
  std::vector<LinePiece> assumed;
  // The line buffer after the last compiled line; positions 1 to known are the source's.
  SourceLine line;
  int known = 0;
};

// Whether a source file of this size is compiled with threads ahead of the run.
bool CompilesAhead(std::uint64_t file_size);

// Starts the threads on the source file fd (read at positions, so it must be a file).
void StartCompilingAhead(int fd, std::uint64_t file_size);
// Waits for the stretch with this index, the next in order, and gives it.
const Stretch& AwaitStretch(std::uint64_t index);
// Gives the stretch's place to the threads again.
void ReleaseStretch(std::uint64_t index);
// Stops the threads and waits for them. Also for a run that ended early in-process.
void StopCompilingAhead();

// Lets the stretches to come look up the names the run has declared so far, when it declared
// new ones; entries_before_stretch is the number of entries before the last stretch.
void ShareDeclaredNames(std::size_t entries_before_stretch);

// Takes the stretch's lines into the run when the names it took for declared are declared:
// its text with the run's label numbers, its declarations, the line buffer, LineNumber. False,
// with nothing changed, when a name is not, or when the output's write under way failed and
// the text would meet that failure.
bool TakeStretch(const Stretch& stretch);

}  // namespace vornc
