// Writes the lines of one statement into an output file's buffer through a local cursor: the
// pieces of a line cost a copy each and no bookkeeping in the file, and the lines are handed
// over together. The file keeps a room behind its buffer's capacity that is larger than all the
// lines a statement writes, so the pieces are stored without a test of the space left; only a
// plain text, whose length is not bounded, is tested, and one that would leave the room goes
// through Put. The lines are handed over only when the statement says so: by Commit, before
// anything that may end the run (the lines written before a stop are kept), and by End, the
// writer's last act. The destructor hands nothing on and never fails: a writer is left without
// End only when the run ends inside the statement, and every such end is behind a Commit, so
// nothing written is lost (a debug build stops at a writer left with lines not handed on
// otherwise).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "common/line_piece.h"
#include "common/output_file.h"
#include "common/short_text.h"

namespace vornc {

class LineWriter {
 public:
  explicit LineWriter(OutputFile& file)
      : file_(file), next_(file.NextFree()), room_end_(next_ + kRoom) {
    if constexpr (kChecked) ++open_;
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ~LineWriter() {
    if constexpr (kChecked) {
      --open_;
      if (next_ != file_.NextFree() && std::uncaught_exceptions() == 0) std::abort();
    }
  }

  // In a debug build, ends the process when a writer is open on this thread: a look-up that may
  // end the run must hand a writer's lines on first (CheckDefined with the writer).
  static void AssertNoneOpen() {
    if constexpr (kChecked) {
      if (open_ != 0) std::abort();
    }
  }

  LineWriter& operator<<(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(room_end_ - next_)) return Spill(text);
    std::memcpy(next_, text.data(), text.size());
    next_ += text.size();
    return *this;
  }
  // A piece of the line is copied in whole groups, which its slack allows; for most pieces that
  // is one group and no test of their length.
  LineWriter& operator<<(LinePiece piece) {
    for (std::size_t i = 0; i < piece.size(); i += kPieceSlack)
      std::memcpy(next_ + i, piece.data() + i, kPieceSlack);
    next_ += piece.size();
    return *this;
  }
  // A short text is copied as its whole group.
  LineWriter& operator<<(ShortText text) {
    text.StoreAt(next_);
    next_ += text.size();
    return *this;
  }
  // A literal goes as a short text when it is one.
  template <std::size_t N>
  LineWriter& operator<<(const char (&text)[N]) {
    if constexpr (N <= ShortText::kGroup) {
      return *this << ShortText(text);
    } else {
      return *this << std::string_view(text, N - 1);
    }
  }
  LineWriter& operator<<(char c) {
    *next_++ = c;
    return *this;
  }

  // Ends the line with CR LF.
  void EndLine() {
    std::memcpy(next_, "\r\n", 2);
    next_ += 2;
    // A statement's lines must fit the room: a debug build stops at the line end that passes it.
    if constexpr (kChecked) {
      if (next_ > room_end_) std::abort();
    }
  }

  // Where the next byte goes in the file's text as a whole.
  [[nodiscard]] std::uint64_t Offset() const {
    return file_.Written() + static_cast<std::uint64_t>(next_ - file_.NextFree());
  }

  // Hands the lines written so far to the file, which may fail and end the run.
  void Commit() {
    file_.TakeLine(next_);
    next_ = file_.NextFree();
    room_end_ = next_ + kRoom;
  }
  // Hands the statement's lines to the file, as Commit does; nothing is written after it.
  void End() {
    file_.TakeLine(next_);
    next_ = file_.NextFree();
  }

 private:
#ifdef NDEBUG
  static constexpr bool kChecked = false;
#else
  static constexpr bool kChecked = true;
#endif
  static inline thread_local constinit int open_ = 0;

  // What a statement's lines may use of the room: the rest takes the last group a piece or a
  // short text stores past its end, and the line end.
  static constexpr std::size_t kRoom = OutputFile::kLineRoom - 2 * kPieceSlack;
  static_assert(ShortText::kGroup <= kPieceSlack);

  // Hands the line so far and text to the file by its own way, then goes on behind them.
  LineWriter& Spill(std::string_view text) {
    next_ = SpillInto(file_, next_, text);
    room_end_ = next_ + kRoom;
    return *this;
  }
  // Kept out of line, off the usual way (HACKING.md, "Processor details").
  static char* SpillInto(OutputFile& file, char* next, std::string_view text);

  OutputFile& file_;
  char* next_;
  char* room_end_;
};

}  // namespace vornc
