#include "scanner/scanner.h"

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

}  // namespace vornc
