/*
 * Finds each LF in turn, having counted them all first so that the vector need not grow while it
 * is filled.
 */
#include "asm/source_lines.h"

#include <algorithm>

namespace mcasm {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t length = end - start;
    // Without an LF behind it a final CR is text: "a\r" keeps both characters.
    if (end < text.size() && length > 0 && text[end - 1] == '\r') --length;
    lines.push_back(text.substr(start, length));
    start = end + 1;
  }
  return lines;
}

}  // namespace mcasm
