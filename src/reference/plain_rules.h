// The plain meaning of the scans and of the reading rules, one character at a time: the
// documented reference that the block code of scanner/scan_steps.h and driver/source_file.cpp is
// tested against. The compiler itself never calls it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornc::reference {

// The character at a position as the scans see it: the line buffer, its guards, then code 0.
unsigned char CharAt(int position);

struct ScannedPiece {
  std::string token;
  int cursor;
};

// A scan of the line in LineBuffer from start: blanks skipped; the first character taken
// whatever it is; then on while the next position is in the line and holds no delimiter (and,
// for an operand, no code below '0'). Cursor ends one past the position that stopped it.
ScannedPiece Scan(int start, char delimiter, bool operand);

// One line as the reader stores it: the whole line buffer after the read (positions 1 to 255,
// what earlier lines left included) and the line's length.
struct ReadLine {
  std::string positions;
  std::size_t length;
};

// Reads bytes by the reading rules into a line buffer that starts with codes 0: a line is taken
// up to CR, LF, Ctrl-Z or the end, at most 255 characters; the rest up to and including CR (and
// one LF after it) or LF is passed over; a Ctrl-Z ends the source.
std::vector<ReadLine> ReadLines(std::string_view bytes);

}  // namespace vornc::reference
