// The line buffer's shape: the positions a source line is stored in, and what lies behind them.
#pragma once

#include <array>

#include "common/byte_blocks.h"
#include "common/line_piece.h"

namespace vornc {

// The longest line a read stores; characters after the 255th are dropped.
inline constexpr int kLineCapacity = 255;
// Positions 1 to 255 hold lines, 256 and 257 are guards; everything from here on reads as 0.
inline constexpr int kFirstOutsidePosition = 258;

// The current source line. Positions behind length keep what earlier, longer lines left
// there (code 0 where no line reached); position 256 holds code 1 and 257 code 0. Codes 0
// follow, so a scan may load a block from any position up to 257 and a piece has its slack.
struct SourceLine {
  std::array<unsigned char, kFirstOutsidePosition + kPieceSlack> at{};
  int length = 0;
};

static_assert(kPieceSlack >= kBlockSize);

}  // namespace vornc
