#include "scanner/scanner.h"

#include <algorithm>

namespace vornc {

SourceLine LineBuffer;
int Cursor = 0;
LinePiece Token;

void ResetScanner() {
  LineBuffer.at.fill(0);
  LineBuffer.at[256] = 1;
  LineBuffer.at[257] = 0;
  LineBuffer.length = 0;
  Cursor = 0;
  Token = {};
}

namespace {

// The first position from p on that holds no blank; p is below kFirstOutsidePosition. The guard
// code 1 at 256 is no blank, so the skip ends there at the latest when p is at most 256.
int SkipBlanks(int p) {
  if (LineBuffer.at[p] != ' ') return p;  // the usual case: a scan mostly starts at its piece
  for (;; p += static_cast<int>(kGroupSize)) {
    const ByteMarks others = ~BytesEqual(LoadGroup(&LineBuffer.at[p]), ' ') & kAllMarks;
    if (others != 0) return p + static_cast<int>(FirstMarked(others));
  }
}

// The first position from n on that ends a piece: the delimiter, for an operand also any code
// below '0', or at the latest the position just behind the line's end.
template <bool kStopBelowZero>
int FindPieceEnd(int n, unsigned char delimiter) {
  const int length = LineBuffer.length;
  for (; n <= length; n += static_cast<int>(kGroupSize)) {
    const std::uint64_t group = LoadGroup(&LineBuffer.at[n]);
    ByteMarks ends = BytesEqual(group, delimiter);
    if (kStopBelowZero) ends |= BytesBelow(group, '0');
    if (ends != 0) return std::min(n + static_cast<int>(FirstMarked(ends)), length + 1);
  }
  return length + 1;
}

// The one character at p as a piece: a view of the line buffer, or of a code 0 beyond it.
LinePiece CharPieceAt(int p) {
  static constexpr char kOutside[1 + kPieceSlack] = {};
  if (static_cast<unsigned>(p) < kFirstOutsidePosition) return {reinterpret_cast<const char*>(&LineBuffer.at[p]), 1};
  return {kOutside, 1};
}

// The scan both scanners share. The first character after the blanks is taken whatever it is;
// when it lies behind the line's end it is the whole piece, and Cursor passes it and one more.
template <bool kStopBelowZero>
void Scan(int start, char delimiter) {
  if (static_cast<unsigned>(start) >= kFirstOutsidePosition) {
    Token = CharPieceAt(start);
    Cursor = start + 2;
    return;
  }
  const int p = SkipBlanks(start);
  if (p > LineBuffer.length) {
    Token = CharPieceAt(p);
    Cursor = p + 2;
    return;
  }
  const int n = FindPieceEnd<kStopBelowZero>(p + 1, static_cast<unsigned char>(delimiter));
  Token = {reinterpret_cast<const char*>(&LineBuffer.at[p]), static_cast<std::size_t>(n - p)};
  Cursor = n + 1;
}

}  // namespace

void ScanWord(int start, char delimiter) { Scan<false>(start, delimiter); }

void ScanOperand(int start, char delimiter) { Scan<true>(start, delimiter); }

}  // namespace vornc
