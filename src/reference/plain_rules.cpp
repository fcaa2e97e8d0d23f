/*
 * Cuts raw bytes into fixed-size line images, and cuts pieces out of the line held in the shared
 * LineBuffer, which must be filled before Scan.
 */
#include "reference/plain_rules.h"

#include "common/state.h"

namespace vornc::reference {

// The 0 outside the buffer also stops Scan's run over blanks.
unsigned char CharAt(int position) {
  return position >= 0 && position < kFirstOutsidePosition
             ? LineBuffer.at[static_cast<std::size_t>(position)]
             : 0;
}

// The first nonblank is taken even if it is the delimiter. The position returned is past the
// stopping character: "AB,C" at positions 1 to 4, cut at ',', gives "AB" and 4.
ScannedPiece Scan(int start, char delimiter, bool operand) {
  int p = start;
  while (CharAt(p) == ' ') ++p;
  std::string token(1, static_cast<char>(CharAt(p)));
  int n = p + 1;
  if (p <= LineBuffer.length) {
    while (n <= LineBuffer.length && !(operand && CharAt(n) < '0') &&
           CharAt(n) != static_cast<unsigned char>(delimiter)) {
      token += static_cast<char>(CharAt(n));
      ++n;
    }
  }
  return {token, n + 1};
}

std::vector<ReadLine> ReadLines(std::string_view bytes) {
  constexpr char kCr = 13;
  constexpr char kLf = 10;
  constexpr char kCtrlZ = 26;
  std::vector<ReadLine> reads;
  // Not cleared between lines: after "ABCD", "XY" comes back as "XYCD" with length 2.
  std::string buffer(static_cast<std::size_t>(kLineCapacity) + 1, '\0');
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != kCtrlZ) {
    std::size_t length = 0;
    while (i < bytes.size() && bytes[i] != kCr && bytes[i] != kLf && bytes[i] != kCtrlZ &&
           length < static_cast<std::size_t>(kLineCapacity)) {
      buffer[++length] = bytes[i++];
    }
    // Drops characters beyond the capacity; CR LF is one ending.
    while (i < bytes.size() && bytes[i] != kCtrlZ) {
      const char c = bytes[i++];
      if (c == kLf) break;
      if (c == kCr) {
        if (i < bytes.size() && bytes[i] == kLf) ++i;
        break;
      }
    }
    reads.push_back({buffer.substr(1), length});
  }
  return reads;
}

}  // namespace vornc::reference
