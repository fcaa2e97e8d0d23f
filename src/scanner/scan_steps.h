// The steps of the two scans, kept in a header so that every scan is inlined where it is
// called: a scan costs a few dozen instructions, and a call and an unknown delimiter would
// add a good part to that. They search sixteen positions at a time; their plain meaning, one
// position at a time, is reference::Scan (reference/plain_rules.h), and the tests hold them to it.
#pragma once

#include <algorithm>

#include "common/byte_blocks.h"
#include "scanner/scanner.h"

namespace vornc::scan_steps {

// Codes 0 with a piece's slack: the piece a scan that starts beyond the line buffer finds is one
// of them, the one for its position, so that the piece still tells where it was found. A line's
// scans reach at most a dozen positions beyond the buffer; any farther share the last.
inline constexpr int kOutsidePositions = 32;
inline constexpr char kOutsideLine[kOutsidePositions + kPieceSlack] = {};

}  // namespace vornc::scan_steps

namespace vornc {

// The scanner's pieces: of the line's characters, of the line buffer, or of kOutsideLine, all of
// which keep a piece's slack behind every position a piece can end at.
struct ScannedPieces {
  static LinePiece Of(const unsigned char* first, int size) {
    return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(size)};
  }
  static LinePiece OutsideLine(int position) {
    const int at = std::min(position - kFirstOutsidePosition, scan_steps::kOutsidePositions - 1);
    return {&scan_steps::kOutsideLine[at], 1};
  }
};

// The position at which a piece a scan of the current line found begins, wherever it lies: in
// the line, behind it in the line buffer, or beyond the buffer.
inline int PiecePosition(LinePiece piece) {
  // Most pieces are of the line, so that is asked first.
  const int in_buffer = PositionOf(piece);
  if (in_buffer != 0) return in_buffer;
  const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
  const auto outside = reinterpret_cast<std::uintptr_t>(scan_steps::kOutsideLine);
  if (at >= outside && at < outside + scan_steps::kOutsidePositions) {
    return kFirstOutsidePosition + static_cast<int>(at - outside);
  }
  return 0;
}

}  // namespace vornc

namespace vornc::scan_steps {

// The first position from p on that holds no blank, read from the line buffer; p is below
// kFirstOutsidePosition. The guard code 1 at 256 is no blank, so the skip ends there at the
// latest when p is at most 256.
inline int SkipBlanksBehindLine(int p) {
  for (;; p += static_cast<int>(kBlockSize)) {
    const BlockMask others = ~ByteBlock::Load(&LineBuffer.at[p]).Equal(' ') & 0xffffu;
    if (others != 0) return p + static_cast<int>(FirstInMask(others));
  }
}

// Like SkipBlanksBehindLine, but the line's own positions are read from its characters.
inline int SkipBlanks(int p) {
  const int length = LineBuffer.length;
  if (p > length) return SkipBlanksBehindLine(p);
  if (LineText[p] != ' ') return p;  // the usual case: a scan mostly starts at its piece
  for (; p <= length; p += static_cast<int>(kBlockSize)) {
    const BlockMask others = ~ByteBlock::Load(&LineText[p]).Equal(' ') & 0xffffu;
    if (others != 0) {
      const int found = p + static_cast<int>(FirstInMask(others));
      if (found <= length) return found;
      break;
    }
  }
  // Blanks up to the line's end: the skip goes on over what earlier lines left behind it.
  return SkipBlanksBehindLine(length + 1);
}

// The first position from n on that ends a piece: the delimiter, for an operand also any code
// below '0', or at the latest the position just behind the line's end.
template <bool kStopBelowZero>
inline int FindPieceEnd(int n, unsigned char delimiter) {
  const int length = LineBuffer.length;
  for (; n <= length; n += static_cast<int>(kBlockSize)) {
    const ByteBlock block = ByteBlock::Load(&LineText[n]);
    const BlockMask ends =
        kStopBelowZero ? block.EqualOrBelow(delimiter, '0') : block.Equal(delimiter);
    if (ends != 0) return std::min(n + static_cast<int>(FirstInMask(ends)), length + 1);
  }
  return length + 1;
}

// The one character at p as a piece: a view of the line buffer, or of a code 0 beyond it.
inline LinePiece CharPieceAt(int p) {
  if (static_cast<unsigned>(p) < kFirstOutsidePosition)
    return ScannedPieces::Of(&LineBuffer.at[p], 1);
  return ScannedPieces::OutsideLine(p);
}

// The scan both scanners share. The first character after the blanks is taken whatever it is;
// when it lies behind the line's end it is the whole piece, and Cursor passes it and one more.
template <bool kStopBelowZero>
inline void Scan(int start, char delimiter) {
  // Beyond the line buffer there are no blanks to skip; every such position lies behind the end.
  const int p = static_cast<unsigned>(start) < kFirstOutsidePosition ? SkipBlanks(start) : start;
  if (p > LineBuffer.length) {
    // Every position the scan read from the line's end or its start on lies behind the line.
    ReportBehindLine(std::max(start, LineBuffer.length + 1), p);
    Token = CharPieceAt(p);
    Cursor = p + 2;
    return;
  }
  const int n = FindPieceEnd<kStopBelowZero>(p + 1, static_cast<unsigned char>(delimiter));
  Token = ScannedPieces::Of(&LineText[p], n - p);
  Cursor = n + 1;
}

}  // namespace vornc::scan_steps

namespace vornc {

inline void ScanWord(int start, char delimiter) { scan_steps::Scan<false>(start, delimiter); }

inline void ScanOperand(int start, char delimiter) { scan_steps::Scan<true>(start, delimiter); }

}  // namespace vornc
