// The JSON of the protocol: the error codes, and reading the parameters of a message without
// trusting their shape (a missing or mistyped field reads as absent, never as a failure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/text.h"

namespace vornls {

using Json = nlohmann::json;

// JSON-RPC's and the protocol's error codes.
enum class ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

// The member name of object, or nullptr when object is no object or lacks it.
const Json* Member(const Json& object, std::string_view name);
// The member as a string, if it is one.
std::optional<std::string> StringMember(const Json& object, std::string_view name);
// The member as an integer of at least 0, if it is one (a larger one than int64 holds reads as
// the largest).
std::optional<std::int64_t> CountMember(const Json& object, std::string_view name);
// A Position object.
std::optional<Position> ReadPosition(const Json* position);
// A Range object.
std::optional<Range> ReadRange(const Json* range);

Json ToJson(Position position);
Json ToJson(const Range& range);

// The text of a message, with any invalid UTF-8 in its strings replaced.
std::string Dumped(const Json& message);

}  // namespace vornls
