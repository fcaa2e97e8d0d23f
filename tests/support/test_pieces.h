// Pieces for tests: a test's text kept with a piece's slack behind it, as the compiler's own
// pieces are.
#pragma once

#include <string>
#include <string_view>

#include "common/line_piece.h"

namespace vornc {

struct TestPieces {
  // The text of padded before size, where padded holds at least kPieceSlack bytes more.
  static LinePiece Of(const std::string& padded, std::size_t size) { return {padded.data(), size}; }
};

}  // namespace vornc

namespace testing_support {

// A text and the piece that views it, its slack kept in the same object.
class PaddedPiece {
 public:
  explicit PaddedPiece(std::string_view text)
      : bytes_(std::string(text) + std::string(vornc::kPieceSlack, '\0')),
        piece_(vornc::TestPieces::Of(bytes_, text.size())) {}
  PaddedPiece(const PaddedPiece&) = delete;
  PaddedPiece& operator=(const PaddedPiece&) = delete;
  operator vornc::LinePiece() const { return piece_; }

 private:
  std::string bytes_;
  vornc::LinePiece piece_;
};

}  // namespace testing_support
