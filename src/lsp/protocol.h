// The JSON of the protocol: the error codes, and the positions and ranges of its messages, read
// without trusting their shape (a missing or mistyped field reads as absent, never as a failure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framing/json_members.h"
#include "lsp/text.h"

namespace vornls {

using framing::BoolMember;
using framing::CountMember;
using framing::Dumped;
using framing::Json;
using framing::Member;
using framing::StringMember;

// JSON-RPC's and the protocol's error codes.
enum class ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

// A Position object.
std::optional<Position> ReadPosition(const Json* position);
// A Range object.
std::optional<Range> ReadRange(const Json* range);

Json ToJson(Position position);
Json ToJson(const Range& range);

}  // namespace vornls
