// Reading the members of a JSON message without trusting their shape: a missing or mistyped
// member reads as absent, never as a failure; and the text of a message to send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace framing {

using Json = nlohmann::json;

// The member name of object, or nullptr when object is no object or lacks it.
const Json* Member(const Json& object, std::string_view name);
// The member as a string, if it is one.
std::optional<std::string> StringMember(const Json& object, std::string_view name);
// The member as an integer of at least 0, if it is one (a larger one than int64 holds reads as
// the largest).
std::optional<std::int64_t> CountMember(const Json& object, std::string_view name);
// The member as a boolean, if it is one.
std::optional<bool> BoolMember(const Json& object, std::string_view name);

// The text of a message, with any invalid UTF-8 in its strings replaced.
std::string Dumped(const Json& message);

}  // namespace framing
