// The line being compiled and the two scanners that cut it into pieces.
#pragma once

#include <array>
#include <cstdint>

#include "common/byte_blocks.h"
#include "common/compile_listener.h"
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

extern thread_local constinit SourceLine LineBuffer;
// The line's characters, positions 1 to LineBuffer.length, the same as the line buffer's. A
// usual line is read where the source reader holds it: the line buffer was stored just before,
// in blocks of other places than the scans load, and a load of bytes that are still on their
// way into memory waits for them. Positions behind the line are always read from the buffer.
extern thread_local constinit const unsigned char* LineText;
// The position at which the next scan of the line starts.
extern thread_local constinit int Cursor;
// The piece the last scan found: 1 to 255 characters. It is a view of the line's characters, of
// the line buffer, or of a code 0 when the scan started beyond it, so it stays valid until the
// next line is read.
extern thread_local constinit LinePiece Token;

// Empties the line buffer and sets its guard positions; clears Cursor and Token. The line's
// characters are read from the line buffer.
void ResetScanner();

// Reads the line's characters from the line buffer, as for a line stored there directly.
inline void ReadLineFromBuffer() { LineText = LineBuffer.at.data(); }

// The scanner's one report to the listener: a scan read the positions from to to, all behind
// the line's end.
inline void ReportBehindLine(int from, int to) {
  if (Listener != nullptr) [[unlikely]] Listener->notes.NoteRead(from, to);
}

// The character at a position of the line, guards included; 0 beyond them.
inline unsigned char CharAt(int position) {
  if (position >= 1 && position <= LineBuffer.length) return LineText[position];
  if (position > LineBuffer.length) ReportBehindLine(position, position);
  return static_cast<unsigned>(position) < kFirstOutsidePosition ? LineBuffer.at[position] : 0;
}

// The position at which a piece of the current line begins (1 for the line's first character),
// counting from the line buffer behind the line; 0 for the code 0 beyond the buffer and for a
// piece of anything else. For a listener that says where in the line a name stood.
inline int PositionOf(LinePiece piece) {
  const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
  const auto text = reinterpret_cast<std::uintptr_t>(LineText);
  const auto buffer = reinterpret_cast<std::uintptr_t>(LineBuffer.at.data());
  if (at > text && at <= text + static_cast<std::uintptr_t>(LineBuffer.length)) return static_cast<int>(at - text);
  if (at > buffer && at < buffer + kFirstOutsidePosition) return static_cast<int>(at - buffer);
  return 0;
}

// The character that ended the last scan, just before Cursor.
inline unsigned char StopChar() { return CharAt(Cursor - 1); }

// Scans a word: blanks skipped, then up to the delimiter or the end of the line.
inline void ScanWord(int start, char delimiter);

// Scans an operand: like a word, but any character below '0' also ends it.
inline void ScanOperand(int start, char delimiter);

}  // namespace vornc

// The scans themselves, inline.
#include "scanner/scan_steps.h"
