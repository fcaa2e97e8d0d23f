// A piece of the line being compiled, as a scan cut it out.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornc {

// How many bytes may always be read behind a piece's last character.
inline constexpr std::size_t kPieceSlack = 16;

// A view of the line's characters or of the line buffer; both keep kPieceSlack readable bytes
// behind every position a piece can end at, so a piece may be read and copied in whole groups
// of kPieceSlack bytes.
class LinePiece : public std::string_view {
 public:
  constexpr LinePiece() = default;
  // data + size must have kPieceSlack readable bytes behind it.
  constexpr LinePiece(const char* data, std::size_t size) : std::string_view(data, size) {}

  // The first n characters (all of them when there are fewer); the slack is still behind them.
  [[nodiscard]] constexpr LinePiece Prefix(std::size_t n) const { return {data(), n < size() ? n : size()}; }
};

}  // namespace vornc
