// A piece of the line being compiled, as a scan cut it out, or a text kept like one.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornc {

// How many bytes may always be read behind a piece's last character.
inline constexpr std::size_t kPieceSlack = 16;

// The places that keep kPieceSlack readable bytes behind every byte a piece can end at, and so
// the only ones that make pieces: the scanner (the line's characters and the line buffer), the
// name store, the digit cache and the quote buffer, and the tests' own padded texts.
struct ScannedPieces;
struct StoredNames;
class LabelDigits;
struct TurnedQuotes;
struct TestPieces;

// A view of bytes with kPieceSlack readable bytes behind it, so a piece may be read and copied in
// whole groups of kPieceSlack bytes.
class LinePiece : public std::string_view {
 public:
  constexpr LinePiece() = default;

  // The first n characters (all of them when there are fewer); the slack is still behind them.
  [[nodiscard]] constexpr LinePiece Prefix(std::size_t n) const {
    return {data(), n < size() ? n : size()};
  }

 private:
  // data + size must have kPieceSlack readable bytes behind it.
  constexpr LinePiece(const char* data, std::size_t size) : std::string_view(data, size) {}

  friend ScannedPieces;
  friend StoredNames;
  friend LabelDigits;
  friend TurnedQuotes;
  friend TestPieces;
};

}  // namespace vornc
