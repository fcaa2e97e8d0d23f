/*
 * Keeps a text as bytes with an index of line starts, and converts between byte offsets and
 * protocol positions. PositionAt and OffsetOf both walk a line one UTF-8 sequence at a time,
 * adding up code units. Whatever changes the bytes must run FindLines again, or the index no
 * longer fits them.
 */
#include "lsp/text.h"

#include <algorithm>

namespace vornls {

namespace {

// The length in bytes of the UTF-8 sequence that begins with lead; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  return 1;
}

// How many code units of encoding the sequence of length bytes takes.
std::int64_t UnitsOf(std::size_t length, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return static_cast<std::int64_t>(length);
    case Encoding::kUtf16:
      // Four-byte sequences encode code points above U+FFFF, which take a surrogate pair in
      // UTF-16.
      return length == 4 ? 2 : 1;
    case Encoding::kUtf32:
      return 1;
  }
  return 1;
}

}  // namespace

Text::Text(std::string text) : text_(std::move(text)) { FindLines(); }

void Text::FindLines() {
  starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const char c = text_[i];
    // Skips the LF of a pair while c still holds the CR: "a\r\nb" gives the starts 0 and 3.
    if (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    if (c == '\r' || c == '\n') starts_.push_back(i + 1);
  }
}

std::string_view Text::Line(std::int64_t line) const {
  if (line < 0 || line >= LineCount()) return {};
  const std::size_t start = starts_[static_cast<std::size_t>(line)];
  std::size_t end = text_.size();
  if (line + 1 < LineCount()) {  // the line end: CR LF, or one CR or LF
    end = starts_[static_cast<std::size_t>(line + 1)];
    // The length test keeps end - 2 from wrapping below zero when the text begins with a lone line
    // end.
    end -= end - start >= 2 && text_[end - 2] == '\r' && text_[end - 1] == '\n' ? 2 : 1;
  }
  return std::string_view(text_).substr(start, end - start);
}

Position Text::PositionAt(std::int64_t line, std::int64_t column, Encoding encoding) const {
  line = std::clamp<std::int64_t>(line, 0, LineCount() - 1);
  const std::string_view bytes = Line(line);
  const auto stop = static_cast<std::size_t>(
      std::clamp<std::int64_t>(column, 0, static_cast<std::int64_t>(bytes.size())));
  std::int64_t units = 0;
  for (std::size_t at = 0; at < stop;) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[at]));
    if (at + length > stop) break;  // an offset inside a character stands at its start
    units += UnitsOf(length, encoding);
    at += length;
  }
  return {line, units};
}

std::size_t Text::OffsetOf(Position position, Encoding encoding) const {
  if (position.line < 0) return 0;
  if (position.line >= LineCount()) return text_.size();
  const std::string_view bytes = Line(position.line);
  const std::size_t start = starts_[static_cast<std::size_t>(position.line)];
  std::size_t at = 0;
  std::int64_t units = 0;
  while (at < bytes.size() && units < position.character) {
    const std::size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(bytes[at])), bytes.size() - at);
    units += UnitsOf(length, encoding);
    at += length;
  }
  return start + at;
}

void Text::Replace(std::size_t from, std::size_t to, std::string_view replacement) {
  from = std::min(from, text_.size());
  // Clamped after from, so the bounds are in order; an end before the start becomes a plain
  // insertion at from.
  to = std::clamp(to, from, text_.size());
  text_.replace(from, to - from, replacement);
  FindLines();
}

}  // namespace vornls
