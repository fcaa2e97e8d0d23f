#include "driver/compile_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "codegen/statements.h"
#include "common/label_digits.h"
#include "common/state.h"
#include "driver/line_loop.h"
#include "driver/processors.h"
#include "driver/source_file.h"

namespace vornc {

namespace {

constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

// A stretch's text; it ends early when the text passes the soft limit, and what one line
// writes always fits behind that.
constexpr std::size_t kTextCapacity = 256 * 1024;
constexpr std::size_t kTextSoftLimit = kTextCapacity - 64 * 1024;
// A label use's fields hold any offset in the text and any label number counted in it (each
// takes a character at least).
static_assert(kTextCapacity + OutputFile::kLineRoom < std::uint64_t{1} << 32);

// A place for one stretch; stretch k goes to place k modulo the number of places.
struct Place {
  Stretch stretch;
  // A frozen copy of the run's table from before the stretch, whose names need not be assumed.
  std::shared_ptr<NameTable> before;
  std::uint64_t next = 0;  // the stretch that is to take it next: it goes in order
  bool held = false;       // by a stretch the run has not released
  bool ready = false;      // its stretch is compiled
  // Told when the place is released (to the thread that takes it next) or its stretch is
  // compiled (to the run): a place has its own, so that no other thread wakes for nothing.
  std::condition_variable changed;
};

// The threads that compile ahead and the places they fill, in one visible place.
struct Crew {
  std::mutex mutex;
  std::vector<std::unique_ptr<Place>> places;
  std::vector<std::thread> threads;
  AheadSettings settings;
  int fd = -1;
  std::uint64_t stretch_count = 0;
  std::uint64_t next = 0;  // the next stretch a thread takes
  bool quit = false;
  // A frozen copy of the run's names for the stretches to come, and how many entries the run
  // had when it was made.
  std::shared_ptr<NameTable> names_before;
  std::size_t entries_shared = 0;

  ~Crew() { Stop(); }
  // Tells the threads to quit and waits for them.
  void Stop();
};

// One run at a time in a process compiles ahead (RunCompiler's); only the thread that started
// the crew stops it, so that a compile in memory on another thread never touches it.
Crew TheCrew;
thread_local constinit bool StartedTheCrew = false;

}  // namespace

int ThreadsAheadFor(int processors) { return processors >= 3 ? std::min(processors - 1, 4) : 0; }

namespace {

Place& PlaceOf(std::uint64_t index) { return *TheCrew.places[index % TheCrew.places.size()]; }

// Positions of the line buffer that no line the thread read reached hold this code, which no line
// holds (it ends the source), so that a read of them is told at once: the lines fill the buffer
// from position 1, so the known positions are those below the first unknown one.
constexpr unsigned char kUnknown = 26;

// Whether position, at most the line's capacity, holds what a line the thread read left there.
bool IsKnown(int position) { return LineBuffer.at[static_cast<std::size_t>(position)] != kUnknown; }

// How many positions, from 1 on, hold what the lines the thread read left there.
int KnownPositions() {
  int known = kLineCapacity;
  while (known > 0 && !IsKnown(known)) --known;
  return known;
}

// What a thread hears of the stretch it compiles, through the compile's listener: the notes the
// run needs to take the stretch's lines as its own, or to leave a line to itself.
class AheadNotes final : public CompileListener {
 public:
  AheadNotes(Stretch& stretch, const NameTable* before) : stretch_(stretch), before_(before) {}

  // The thread's own loop compiles the lines; it calls TakeLineNotes after each.
  void LineBegins(std::int64_t, std::uint64_t) override {}
  void LineEnds(std::uint64_t) override {}
  void LinesEnd(std::uint64_t) override {}

  // A name not found is one declared before the stretch: in the frozen copy of the run's names,
  // or else taken for declared since and noted, for the run to check. Either way it goes into
  // the stretch's table (as a name, not an entry), so that it passes from now on.
  bool NameNotFound(LinePiece name) override {
    const LinePiece stored = AddName(stretch_.names, name);
    if (before_ == nullptr || !HoldsName(*before_, name)) {
      // Marked at the line's first assumed name, so that a line that is given back takes its
      // names with it, and other lines pay nothing.
      if (assumed_line_ != stretch_.lines) {
        assumed_line_ = stretch_.lines;
        assumed_mark_ = stretch_.assumed.size();
      }
      stretch_.assumed.push_back(stored);
    }
    return true;
  }

  // Forgets the names assumed by the line given back, the one behind the stretch's first lines.
  void GiveBackAssumed(std::uint64_t lines) {
    if (assumed_line_ == lines) stretch_.assumed.resize(assumed_mark_);
  }

  // Takes the line's label numbers into the stretch; false when a scan read a position behind
  // the line that no line the thread read reached (the line guessed, and is left to the run).
  // The notes are cleared.
  bool TakeLineNotes() {
    // Most lines read nothing behind their end.
    if (notes.read_count != 0 || notes.overflowed) [[unlikely]] {
      const bool guessed = Guessed();
      if (!guessed) stretch_.label_uses.Append(notes.labels.data(), notes.label_count);
      notes.Clear();
      return !guessed;
    }
    stretch_.label_uses.Append(notes.labels.data(), notes.label_count);
    notes.label_count = 0;
    return true;
  }

 private:
  // Whether a scan of the line read a position behind it that no line the thread read reached.
  [[nodiscard]] bool Guessed() const {
    bool guessed = notes.overflowed;
    for (int i = 0; i < notes.read_count; ++i) {
      const BehindLineRead& read = notes.reads[static_cast<std::size_t>(i)];
      if (read.from <= kLineCapacity && !IsKnown(std::min(read.to, kLineCapacity))) guessed = true;
    }
    return guessed;
  }

  Stretch& stretch_;
  const NameTable* before_;
  // The line (counted from 0 in the stretch) that last assumed a name, and how many names were
  // assumed before it.
  std::uint64_t assumed_line_ = std::numeric_limits<std::uint64_t>::max();
  std::size_t assumed_mark_ = 0;
};

// Finds where the stretch's first line starts: first, or past the stretch when no line starts in
// it. False when the source ends before that or a read fails. Only the stretch's own bytes are
// searched, so a line that runs through many stretches is read through once, not once a stretch.
bool FindFirstLine(const Stretch& stretch, SourceFile& source, std::uint64_t& first) {
  first = 0;
  if (stretch.start == 0) return true;
  source.AttachAt(TheCrew.fd, {}, stretch.start - 1, stretch.start, SourceFile::Reads::kGlance);
  if (!source.PassLineEndBefore(stretch.until)) {
    first = stretch.until;
    return true;
  }
  if (source.Failed()) return false;
  first = source.Offset();
  return first >= stretch.until || !source.AtEnd();
}

// Reads the lines of the window before the stretch into the line buffer, which then knows the
// positions those lines reached, and marks the others unknown; the source is left at the
// stretch's first line, which starts at first. False when the source ends before it or a read
// fails.
bool ReadWindow(const Stretch& stretch, SourceFile& source, std::uint64_t first) {
  const std::uint64_t from =
      stretch.start > TheCrew.settings.window ? stretch.start - TheCrew.settings.window : 0;
  ResetScanner();
  // From the file's start on, every position is known: code 0 where no line reached.
  if (from == 0) {
    source.AttachAt(TheCrew.fd, {}, 0, first, SourceFile::Reads::kGlance);
  } else {
    source.AttachAt(TheCrew.fd, {}, from - 1, first, SourceFile::Reads::kGlance);
    source.PassLineEnd();
  }
  int reached = 0;
  while (source.Offset() < first) {
    if (source.AtEnd()) return false;
    source.ReadLine();
    reached = std::max(reached, LineBuffer.length);
  }
  if (from != 0) {
    std::fill(&LineBuffer.at[static_cast<std::size_t>(reached) + 1],
              &LineBuffer.at[kLineCapacity + 1], kUnknown);
  }
  if (source.Failed()) return false;
  // The stretch's own lines are read as the line loop reads them.
  source.AttachAt(TheCrew.fd, {}, first, stretch.until);
  return true;
}

// Reads the window and the stretch's compiled lines again, so that the line buffer is as the
// last of them left it. False when a read fails.
bool ReadCompiledLinesAgain(const Stretch& stretch, SourceFile& source, std::uint64_t first) {
  if (!ReadWindow(stretch, source, first)) return false;
  for (std::uint64_t i = 0; i < stretch.lines; ++i) {
    if (source.AtEnd()) return false;
    source.ReadLine();
  }
  return !source.Failed();
}

// The thread's part in the line loop: each line keeps what it may have to give back (a line that
// guessed, or whose read failed, is left to the run with all it wrote and noted), takes its
// notes, and the stretch ends when its text passes the soft limit.
class StretchLines {
 public:
  static constexpr bool kBounded = true;
  static constexpr LineCompile kCompile = LineCompile::kPlain;
  StretchLines(Stretch& stretch, SourceFile& source, AheadNotes& notes)
      : stretch_(stretch), source_(source), notes_(notes) {}

  // Keeps where the line starts and what it may change.
  void BeforeLine(std::uint64_t offset) {
    line_start_ = offset;
    labels_mark_ = LabelCounter;
    entries_mark_ = stretch_.names.entries.size();
  }
  // Stops at a line whose read failed.
  bool LineRead() { return !source_.Failed(); }
  // Takes the line's notes; stops at a line that guessed and behind one that fills the text.
  bool LineCompiled() {
    if (!notes_.TakeLineNotes()) return false;
    ++stretch_.lines;
    stretch_.text_size = AsmFile.Written();
    return !Full();
  }
  // Whether the loop stopped behind a line, with the text past the soft limit (a line given back
  // leaves the text of those before, which is below it).
  [[nodiscard]] bool Full() const { return stretch_.text_size >= kTextSoftLimit; }
  // Undoes the line just read or compiled, which is left to the run from its start on; its text
  // lies behind text_size and its label notes were not taken.
  void GiveBackLine() {
    stretch_.names.entries.resize(entries_mark_);
    notes_.GiveBackAssumed(stretch_.lines);
    LabelCounter = labels_mark_;
    stretch_.stop_offset = line_start_;
  }

 private:
  Stretch& stretch_;
  SourceFile& source_;
  AheadNotes& notes_;
  std::uint64_t line_start_ = 0;
  std::int64_t labels_mark_ = 0;
  std::size_t entries_mark_ = 0;
};

// Compiles the stretch's lines on this thread, as far as it can by itself.
void CompileStretch(Stretch& stretch, const NameTable* before, SourceFile& source) {
  const std::uint64_t size = TheCrew.settings.stretch_size;
  stretch.start = stretch.index * size;
  stretch.until = stretch.index + 1 == TheCrew.stretch_count ? kNoEnd : stretch.start + size;
  stretch.lines = 0;
  stretch.text_size = 0;
  stretch.end = Stretch::End::kCut;
  UseNames(stretch.names);
  // The stretch's table starts with the names of a small frozen copy of the run's, so that they
  // pass at the first look-up; a large one would cost more to copy, when the stretch adds a name,
  // than the look-ups it saves.
  constexpr std::size_t kMostSlotsTaken = 4096;
  if (before != nullptr && before->slots.size() <= kMostSlotsTaken) {
    TakeNamesOf(stretch.names, *before);
  } else {
    ResetVariables();
  }
  stretch.assumed.clear();
  stretch.label_uses.Clear();
  AheadNotes notes(stretch, before);
  Listener = &notes;
  if (!stretch.text) stretch.text.reset(new char[kTextCapacity + OutputFile::kLineRoom]);
  // The text stays in the buffer: the stretch ends before it could be handed on.
  AsmFile.AttachMemory({stretch.text.get(), kTextCapacity + OutputFile::kLineRoom}, nullptr);
  LabelCounter = 0;
  // The digits kept from the stretch before are of larger numbers, which the counting up from 0
  // would never replace.
  GeneratedLabels = LabelDigits();

  std::uint64_t first = 0;
  if (!FindFirstLine(stretch, source, first)) {
    if (!source.Failed()) stretch.end = Stretch::End::kSource;
  } else if (first >= stretch.until) {
    stretch.end = Stretch::End::kBoundary;  // no line starts in it
  } else if (!ReadWindow(stretch, source, first)) {
    if (!source.Failed()) stretch.end = Stretch::End::kSource;
  } else {
    StretchLines lines(stretch, source, notes);
    switch (CompileLinesOf(source, stretch.until, lines)) {
      case LinesEnd::kUntil:
        stretch.end = Stretch::End::kBoundary;
        break;
      case LinesEnd::kSource:
        // A failed read leaves the lines from the one it was for to the run.
        if (!source.Failed()) stretch.end = Stretch::End::kSource;
        stretch.stop_offset = source.Offset();
        break;
      case LinesEnd::kStopped:
        if (lines.Full()) {
          stretch.stop_offset = source.Offset();
        } else {
          lines.GiveBackLine();
          if (!ReadCompiledLinesAgain(stretch, source, first)) stretch.lines = 0;
        }
        break;
    }
  }
  stretch.labels = LabelCounter;
  stretch.line = LineBuffer;
  stretch.known = KnownPositions();
  Listener = nullptr;
}

// What each thread runs: it takes the next stretch, waits for its place, compiles it there.
void CompileAheadOnThread() {
  auto source = std::make_unique<SourceFile>();
  source->KeepFailures();
  std::unique_lock lock(TheCrew.mutex);
  while (!TheCrew.quit && TheCrew.next < TheCrew.stretch_count) {
    const std::uint64_t index = TheCrew.next++;
    Place& place = PlaceOf(index);
    place.changed.wait(lock, [&] { return TheCrew.quit || (!place.held && place.next == index); });
    if (TheCrew.quit) break;
    place.held = true;
    place.ready = false;
    place.stretch.index = index;
    place.before = TheCrew.names_before;
    lock.unlock();
    CompileStretch(place.stretch, place.before.get(), *source);
    lock.lock();
    place.ready = true;
    lock.unlock();
    place.changed.notify_all();
    lock.lock();
  }
}

// Writes the stretch's text to AsmFile with the run's label numbers. The text between two
// numbers is mostly a line or two: it and the number are stored straight into the room behind
// the file's next free byte, and a longer text goes through PutMany.
void PutStretchText(const Stretch& stretch) {
  // Texts are copied in pairs of groups and digits in whole groups: the stretch's text has far
  // more room behind it than that, and the digits a group's slack; the room below is kept that
  // much short of the file's.
  constexpr std::size_t kGroup = kPieceSlack;
  constexpr std::size_t kWide = 2 * kGroup;
  static_assert(kMostDecimalChars <= 2 * kGroup);
  constexpr std::size_t kShort = 1024;
  constexpr std::size_t kRoom = OutputFile::kLineRoom - kShort - 64 - 2 * kWide;
  const std::int64_t base = LabelCounter;
  const char* from = stretch.text.get();
  char* to = AsmFile.NextFree();
  char* room_end = to + kRoom;
  for (const LabelUse& use : stretch.label_uses) {
    if (to > room_end) {
      // Hands the lines on when their bytes pass the buffer's capacity.
      AsmFile.TakeLine(to);
      to = AsmFile.NextFree();
      room_end = to + kRoom;
    }
    const char* const at = stretch.text.get() + use.offset;
    const auto size = static_cast<std::size_t>(at - from);
    if (size <= kShort) {
      for (std::size_t i = 0; i < size; i += kWide) std::memcpy(to + i, from + i, kWide);
      to += size;
    } else {
      AsmFile.TakeLine(to);
      AsmFile.PutMany({from, size});
      to = AsmFile.NextFree();
      room_end = to + kRoom;
    }
    const LinePiece digits = GeneratedLabels.Of(base + use.number);
    // Mostly a few digits: one group, and a second for a number of more than a group's digits.
    std::memcpy(to, digits.data(), kGroup);
    if (digits.size() > kGroup) [[unlikely]]
      std::memcpy(to + kGroup, digits.data() + kGroup, kGroup);
    to += digits.size();
    from = at + use.size;
  }
  AsmFile.TakeLine(to);
  AsmFile.PutMany({from, static_cast<std::size_t>(stretch.text.get() + stretch.text_size - from)});
}

}  // namespace

void LabelUses::Grow() {
  // Enough for the label numbers of most stretches.
  constexpr std::size_t kFirstRoom = 4096;
  const std::size_t room = room_ == 0 ? kFirstRoom : 2 * room_;
  // Left uninitialised, so that room not yet used is memory never touched.
  std::unique_ptr<LabelUse[]> grown(new LabelUse[room]);
  std::copy_n(notes_.get(), count_, grown.get());
  notes_ = std::move(grown);
  room_ = room;
}

AheadSettings& AheadSettingsOfRuns() {
  static AheadSettings settings;
  return settings;
}

bool CompilesAhead(std::uint64_t file_size) {
  AheadSettings& settings = AheadSettingsOfRuns();
  if (settings.stretch_size == 0 || file_size < settings.least_file_size) return false;
  // Counted only for a file that may be compiled ahead: the count reads a few files of /proc.
  if (settings.threads == AheadSettings::kFromProcessors)
    settings.threads = ThreadsAheadFor(UsableProcessors());
  return settings.threads > 0;
}

void StartCompilingAhead(int fd, std::uint64_t file_size) {
  StopCompilingAhead();
  StartedTheCrew = true;
  TheCrew.settings = AheadSettingsOfRuns();
  TheCrew.fd = fd;
  TheCrew.stretch_count = std::max<std::uint64_t>(
      1, (file_size + TheCrew.settings.stretch_size - 1) / TheCrew.settings.stretch_size);
  TheCrew.next = 0;
  TheCrew.quit = false;
  TheCrew.names_before = nullptr;
  TheCrew.entries_shared = 0;
  const auto places = static_cast<std::size_t>(
      std::max(2, TheCrew.settings.threads * TheCrew.settings.stretches_per_thread));
  while (TheCrew.places.size() < places) TheCrew.places.push_back(std::make_unique<Place>());
  TheCrew.places.resize(places);
  for (std::size_t i = 0; i < places; ++i) {
    TheCrew.places[i]->next = i;
    TheCrew.places[i]->held = false;
    TheCrew.places[i]->ready = false;
  }
  for (int i = 0; i < TheCrew.settings.threads; ++i)
    TheCrew.threads.emplace_back(CompileAheadOnThread);
}

const Stretch& AwaitStretch(std::uint64_t index) {
  std::unique_lock lock(TheCrew.mutex);
  Place& place = PlaceOf(index);
  place.changed.wait(lock,
                     [&] { return place.held && place.ready && place.stretch.index == index; });
  return place.stretch;
}

void ReleaseStretch(std::uint64_t index) {
  Place& place = PlaceOf(index);
  {
    std::lock_guard lock(TheCrew.mutex);
    place.held = false;
    place.next = index + TheCrew.places.size();
  }
  place.changed.notify_all();
}

void Crew::Stop() {
  {
    std::lock_guard lock(mutex);
    quit = true;
  }
  for (auto& place : places) place->changed.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  names_before = nullptr;
  for (auto& place : places) place->before = nullptr;
}

void StopCompilingAhead() {
  if (!StartedTheCrew) return;
  TheCrew.Stop();
  StartedTheCrew = false;
}

void ShareDeclaredNames(std::size_t entries_before_stretch) {
  // A copy costs as much as the table is large: a large one is shared when its declarations
  // seem done, a stretch having declared nothing, and when it has grown by an eighth since the
  // last copy, so that all copies together cost no more than a few of the last. The names
  // declared since then are checked by the run.
  constexpr std::size_t kSmallTable = 1000;
  const std::size_t entries = VariableTable().size();
  if (entries == TheCrew.entries_shared) return;
  if (entries > kSmallTable && (entries != entries_before_stretch ||
                                entries < TheCrew.entries_shared + TheCrew.entries_shared / 8)) {
    return;
  }
  std::shared_ptr<NameTable> frozen = FreezeNames();
  std::lock_guard lock(TheCrew.mutex);
  TheCrew.names_before = std::move(frozen);
  TheCrew.entries_shared = entries;
}

bool TakeStretch(const Stretch& stretch) {
  for (const LinePiece& name : stretch.assumed) {
    if (!IsDeclared(name)) return false;
  }
  if (stretch.lines == 0) return true;
  // When the text hands the output's buffer on, a failure of the write before is reported there,
  // at a line of the stretch: the line loop must meet it, as it would without the threads. The
  // run's label numbers have at most this many digits more than the stretch's.
  constexpr std::size_t kMostDigitsMore = 18;
  const std::size_t most = stretch.text_size + kMostDigitsMore * stretch.label_uses.size();
  if (most >= AsmFile.RoomBeforeHandOn() && AsmFile.WaitForWriteBehind()) return false;
  PutStretchText(stretch);
  LabelCounter += stretch.labels;
  for (const VariableEntry& entry : stretch.names.entries) AddVariable(entry.Name, entry.Kind);
  const auto known = static_cast<std::size_t>(stretch.known);
  std::memcpy(&LineBuffer.at[1], &stretch.line.at[1], known);
  LineBuffer.length = stretch.line.length;
  ReadLineFromBuffer();
  LineNumber += static_cast<std::int64_t>(stretch.lines);
  return true;
}

}  // namespace vornc
