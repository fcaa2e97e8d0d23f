/*
 * Converts protocol positions and ranges between JSON and structs; ReadRange relies on
 * ReadPosition for both ends, so one bad field makes the whole range absent.
 */
#include "lsp/protocol.h"

namespace vornls {

std::optional<Position> ReadPosition(const Json* position) {
  if (position == nullptr) return std::nullopt;
  const auto line = CountMember(*position, "line");
  const auto character = CountMember(*position, "character");
  // A count of 0 is a present value here: the test is on the optional, not on the number.
  if (!line || !character) return std::nullopt;
  return Position{*line, *character};
}

std::optional<Range> ReadRange(const Json* range) {
  if (range == nullptr) return std::nullopt;
  const auto start = ReadPosition(Member(*range, "start"));
  const auto end = ReadPosition(Member(*range, "end"));
  if (!start || !end) return std::nullopt;
  return Range{*start, *end};
}

Json ToJson(Position position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json ToJson(const Range& range) {
  return {{"start", ToJson(range.start)}, {"end", ToJson(range.end)}};
}

}  // namespace vornls
