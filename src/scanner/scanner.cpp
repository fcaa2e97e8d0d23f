#include "scanner/scanner.h"

namespace vornc {

SourceLine LineBuffer;
int Cursor = 0;
std::string_view Token;

void ResetScanner() {
  LineBuffer.at.fill(0);
  LineBuffer.at[256] = 1;
  LineBuffer.at[257] = 0;
  LineBuffer.length = 0;
  Cursor = 0;
  Token = {};
}

namespace {

// Whether c ends a piece that the scan has begun.
template <bool kStopBelowZero>
bool EndsPiece(unsigned char c, unsigned char delimiter) {
  return (kStopBelowZero && c < '0') || c == delimiter;
}

// The one character at p as a piece: a view of the line buffer, or of a code 0 beyond it.
std::string_view CharPieceAt(int p) {
  static constexpr char kOutside = 0;
  if (static_cast<unsigned>(p) < kFirstOutsidePosition) return {reinterpret_cast<const char*>(&LineBuffer.at[p]), 1};
  return {&kOutside, 1};
}

// The scan both scanners share. The first character after the blanks is taken whatever it is;
// when it lies behind the line's end it is the whole piece, and Cursor passes it and one more.
// The piece is found first and copied once, so the loop only reads.
template <bool kStopBelowZero>
void Scan(int start, char delimiter) {
  const auto stop = static_cast<unsigned char>(delimiter);
  const int length = LineBuffer.length;
  int p = start;
  while (CharAt(p) == ' ') ++p;
  int n = p + 1;
  if (p <= length) {
    while (n <= length && !EndsPiece<kStopBelowZero>(LineBuffer.at[n], stop)) ++n;
    Token = {reinterpret_cast<const char*>(&LineBuffer.at[p]), static_cast<std::size_t>(n - p)};
  } else {
    Token = CharPieceAt(p);
  }
  Cursor = n + 1;
}

}  // namespace

void ScanWord(int start, char delimiter) { Scan<false>(start, delimiter); }

void ScanOperand(int start, char delimiter) { Scan<true>(start, delimiter); }

}  // namespace vornc
