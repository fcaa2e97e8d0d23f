// Reads the source by the reading rules: lines end with CR LF, a lone CR or a lone LF;
// a Ctrl-Z ends the source; a line keeps its first 255 characters. A lone LF ends a line because
// sources written on Unix end every line so: read as text, each would run into the next. The
// reader searches sixteen bytes at a time; its plain meaning, one character at a time, is
// reference::ReadLines (reference/plain_rules.h), and the tests hold it to it.
#pragma once

#include <sys/types.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_blocks.h"
#include "common/line_piece.h"

namespace vornc {

class SourceFile {
 public:
  // The source is read in blocks of this size (the last may be shorter).
  static constexpr std::size_t kReadSize = 64 * 1024;

  // Starts reading fd, which may be a pipe; read failures are reported for name.
  void Attach(int fd, std::string_view name);
  // How a file attached at an offset is read.
  enum class Reads {
    // Never across the start of a block of those the line loop reads the file in, and a block
    // from its start whole: a read that fails then fails for the same lines, and the run ends at
    // the same line, whoever reads them.
    kBlocks,
    // Sized to reach a little past until (at least a few pages), for a look at a few lines that
    // are not compiled (a failed read leaves the lines to the run).
    kGlance,
  };
  // Starts reading the file fd at offset, which is taken for the start of a line; until is where
  // the reading mostly ends.
  void AttachAt(int fd, std::string_view name, std::uint64_t offset, std::uint64_t until,
                Reads reads = Reads::kBlocks);
  // From now on a failed read is not reported but ends the data, and Failed tells of it: for a
  // thread that compiles ahead of the run, which leaves the failure to the run.
  void KeepFailures() { keep_failures_ = true; }
  [[nodiscard]] bool Failed() const { return failed_; }
  // Forgets the file (without closing it) and whatever was read ahead of it.
  void Detach();
  // From now on the bytes come from text, as if it were the file attached (a tool's copy of a
  // source it holds in memory); no read can fail then. Attach and AttachAt read the file again.
  void ReadFrom(std::string_view text) {
    memory_ = text;
    in_memory_ = true;
  }

  // Whether no line is left: nothing more to read, or a Ctrl-Z next.
  bool AtEnd() { return pos_ == end_ ? AtEndOfData() : chunk_[pos_] == kEndOfSource; }

  // Reads one line into LineBuffer, points LineText at its characters, and passes over its line
  // end.
  void ReadLine();

  [[nodiscard]] int Fd() const { return fd_; }
  // Where in the file the next line starts, for a file attached with AttachAt.
  [[nodiscard]] std::uint64_t Offset() const { return next_offset_ - (end_ - pos_); }
  // Passes over the rest of the line the reading stands in, up to and including its line end:
  // to the start of the next line.
  void PassLineEnd() { SkipRestOfLine(); }
  // Like PassLineEnd, but gives up where the line reaches limit, a file offset: false then.
  // True at the start of the next line, and at the end of the source.
  bool PassLineEndBefore(std::uint64_t limit);

 private:
  // AtEnd when the chunk read is used up: whether a refill brings no line.
  bool AtEndOfData();
  // How much a positioned read asks for.
  [[nodiscard]] std::size_t PositionedReadSize() const;
  // Reads the next chunk; false at the end of the data.
  bool Refill();
  // Refill's read from the bytes of ReadFrom: how many it copied, 0 at their end.
  ssize_t CopyFromMemory(std::size_t size);
  // Reads the line when it is a short one ended by CR LF inside the chunk; false otherwise.
  bool ReadShortLine();
  // Passes over the rest of the line up to and including its line end.
  void SkipRestOfLine();
  // Copies the characters from the current place up to the first line end or Ctrl-Z, or up to
  // limit, to to; returns the place where it stopped.
  std::size_t TakeText(std::size_t limit, unsigned char* to) const;

  static constexpr unsigned char kEndOfSource = 26;  // Ctrl-Z
  int fd_ = -1;
  std::string_view name_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool keep_failures_ = false;
  // Reads at a position: the file offset of the next read, and where the reading mostly ends.
  bool positioned_ = false;
  bool glance_ = false;
  std::uint64_t next_offset_ = 0;
  std::uint64_t until_ = 0;
  // The bytes of ReadFrom, read at next_offset_.
  bool in_memory_ = false;
  std::string_view memory_;
  // Where a read stores its bytes: behind one spare byte, so that the position before a line's
  // first character is inside the chunk too (the scans count a line's characters from 1).
  static constexpr std::size_t kFirst = 1;
  // Spare bytes behind the chunk read let a search load a whole block from any place in it, and
  // give the pieces of a line read where it lies their slack.
  std::array<unsigned char, kFirst + kReadSize + vornc::kBlockSize> chunk_{};
  static_assert(vornc::kBlockSize >= kPieceSlack);
};

}  // namespace vornc
