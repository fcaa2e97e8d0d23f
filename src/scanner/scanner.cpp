#include "scanner/scanner.h"

namespace vornc {

SourceLine LineBuffer;
int Cursor = 0;
Text255 Token;

void ResetScanner() {
  LineBuffer.at.fill(0);
  LineBuffer.at[256] = 1;
  LineBuffer.at[257] = 0;
  LineBuffer.length = 0;
  Cursor = 0;
  Token.Clear();
}

namespace {

// The scan both scanners share. The first character after the blanks is taken whatever it is;
// when it lies behind the line's end it is the whole piece, and Cursor passes it and one more.
template <bool kStopBelowZero>
void Scan(int start, char delimiter) {
  const auto stop = static_cast<unsigned char>(delimiter);
  int p = start;
  while (CharAt(p) == ' ') ++p;
  Token.Clear();
  Token.Push(static_cast<char>(CharAt(p)));
  int n = p + 1;
  if (p <= LineBuffer.length) {
    for (; n <= LineBuffer.length; ++n) {
      unsigned char c = LineBuffer.at[n];
      if (kStopBelowZero && c < '0') break;
      if (c == stop) break;
      Token.Push(static_cast<char>(c));
    }
  }
  Cursor = n + 1;
}

}  // namespace

void ScanWord(int start, char delimiter) { Scan<false>(start, delimiter); }

void ScanOperand(int start, char delimiter) { Scan<true>(start, delimiter); }

}  // namespace vornc
