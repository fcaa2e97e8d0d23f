// Writes one line into an output file's buffer through a local cursor: the pieces of a line
// cost a copy each and no bookkeeping in the file, and the line is handed over whole. A piece
// that does not fit into what is left of the buffer goes through Put, which fills the buffer
// to its end before it hands it to the file, so the file gets the same writes as through Put.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/line_piece.h"
#include "common/output_file.h"
#include "common/short_text.h"

namespace vornc {

class LineWriter {
 public:
  explicit LineWriter(OutputFile& file) : file_(file), next_(file.NextFree()), end_(file.BufferEnd()) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  LineWriter& operator<<(std::string_view text) {
    if (text.size() > Free()) return Spill(text);
    std::memcpy(next_, text.data(), text.size());
    next_ += text.size();
    return *this;
  }
  // A piece of the line is copied in whole groups, which its slack allows; for most pieces that
  // is one group and no test of their length.
  LineWriter& operator<<(LinePiece piece) {
    if (piece.size() + kPieceSlack > Free()) return Spill(piece);
    for (std::size_t i = 0; i < piece.size(); i += kPieceSlack) std::memcpy(next_ + i, piece.data() + i, kPieceSlack);
    next_ += piece.size();
    return *this;
  }
  // A short text is copied as its whole group.
  LineWriter& operator<<(ShortText text) {
    if (ShortText::kGroup > Free()) return SpillShort(text);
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
    if (next_ == end_) return Spill(std::string_view(&c, 1));
    *next_++ = c;
    return *this;
  }
  // n in decimal: no leading zeros or blanks, a minus sign when negative.
  LineWriter& operator<<(std::int64_t n) {
    if (Free() >= kLongestNumber) {
      next_ = std::to_chars(next_, next_ + kLongestNumber, n).ptr;
      return *this;
    }
    char digits[kLongestNumber];
    const auto result = std::to_chars(digits, digits + kLongestNumber, n);
    return Spill(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }

  // Ends the line with CR LF and hands it to the file.
  void End() {
    *this << std::string_view("\r\n");
    file_.Advance(next_);
  }

 private:
  static constexpr std::size_t kLongestNumber = 20;

  [[nodiscard]] std::size_t Free() const { return static_cast<std::size_t>(end_ - next_); }

  // Hands the line so far and text to the file by its own way, then goes on behind them.
  LineWriter& Spill(std::string_view text) {
    next_ = SpillInto(file_, next_, text);
    end_ = file_.BufferEnd();
    return *this;
  }
  LineWriter& SpillShort(ShortText text) {
    char group[ShortText::kGroup];
    text.StoreAt(group);
    return Spill(std::string_view(group, text.size()));
  }
  // Kept out of line, so the writer's cursor never leaves registers on the usual way.
  static char* SpillInto(OutputFile& file, char* next, std::string_view text);

  OutputFile& file_;
  char* next_;
  char* end_;
};

}  // namespace vornc
