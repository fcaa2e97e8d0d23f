#include "scanner/scanner.h"

namespace vornc {

thread_local constinit SourceLine LineBuffer;
thread_local constinit const unsigned char* LineText = nullptr;
thread_local constinit int Cursor = 0;
thread_local constinit LinePiece Token;

void ResetScanner() {
  LineBuffer.at.fill(0);
  LineBuffer.at[256] = 1;
  LineBuffer.at[257] = 0;
  LineBuffer.length = 0;
  ReadLineFromBuffer();
  Cursor = 0;
  Token = {};
}

}  // namespace vornc
