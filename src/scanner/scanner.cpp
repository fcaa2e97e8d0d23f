/*
 * Returns the shared scan state to an empty line, clearing before guarding.
 */
#include "scanner/scanner.h"

namespace vornc {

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
