// A document's text as the editor holds it, in lines, and the positions of the protocol: a line
// and a character offset counted in the negotiated encoding's code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornls {

// How a position counts the characters of a line: UTF-16 code units (the protocol's default),
// bytes of UTF-8, or code points.
enum class Encoding { kUtf16, kUtf8, kUtf32 };

// A position of the protocol, both counted from 0.
struct Position {
  std::int64_t line = 0;
  std::int64_t character = 0;
};

struct Range {
  Position start;
  Position end;
};

class Text {
 public:
  explicit Text(std::string text = {});

  [[nodiscard]] const std::string& Bytes() const { return text_; }
  // The number of lines: line ends as vornc reads them (CR LF, a lone CR, a lone LF), which are
  // also the protocol's; a text with a line end at its very end has an empty last line here.
  [[nodiscard]] std::int64_t LineCount() const { return static_cast<std::int64_t>(starts_.size()); }
  // The bytes of line (counted from 0) without its line end; empty for a line past the end.
  [[nodiscard]] std::string_view Line(std::int64_t line) const;

  // The position of byte offset column (counted from 0) of line: past the line's end it stands
  // at the end, and a line past the text's end is its last.
  [[nodiscard]] Position PositionAt(std::int64_t line, std::int64_t column,
                                    Encoding encoding) const;
  // The byte offset in the whole text of a position; a character past the line's end stands at
  // the end of the line, a line past the last at the text's end.
  [[nodiscard]] std::size_t OffsetOf(Position position, Encoding encoding) const;

  // Replaces the bytes between two offsets with replacement.
  void Replace(std::size_t from, std::size_t to, std::string_view replacement);

 private:
  // Finds where each line begins.
  void FindLines();

  std::string text_;
  std::vector<std::size_t> starts_;  // where each line begins
};

}  // namespace vornls
