// The line being compiled and the two scanners that cut it into pieces.
#pragma once

#include <cstdint>

#include "common/byte_blocks.h"
#include "common/compile_listener.h"
#include "common/line_piece.h"
#include "common/source_line.h"
#include "common/state.h"

namespace vornc {

// Empties the line buffer and sets its guard positions; clears Cursor and Token. The line's
// characters are read from the line buffer.
void ResetScanner();

// Reads the line's characters from the line buffer, as for a line stored there directly.
inline void ReadLineFromBuffer() { LineText = LineBuffer.at.data(); }

// The scanner's one report to the listener: a scan read the positions from to to, all behind
// the line's end.
inline void ReportBehindLine(int from, int to) {
  if (Listener != nullptr) [[unlikely]]
    Listener->notes.NoteRead(from, to);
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
  if (at > text && at <= text + static_cast<std::uintptr_t>(LineBuffer.length))
    return static_cast<int>(at - text);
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
