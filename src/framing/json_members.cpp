/*
 * Looks up members through one shared function; the typed readers test the type before taking the
 * value, so a mismatch gives nullopt, not an exception.
 */
#include "framing/json_members.h"

#include <limits>

namespace framing {

// The result points into object, so it must not outlive it.
const Json* Member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> StringMember(const Json& object, std::string_view name) {
  const Json* member = Member(object, name);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->get_ref<const std::string&>();
}

std::optional<std::int64_t> CountMember(const Json& object, std::string_view name) {
  const Json* member = Member(object, name);
  if (member == nullptr) return std::nullopt;
  // Tested first because is_number_integer is true for unsigned values too: 2^63 taken as int64
  // would turn negative and read as absent.
  if (member->is_number_unsigned()) {
    const auto value = member->get<std::uint64_t>();
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(value > kMost ? kMost : value);
  }
  if (member->is_number_integer()) {
    const auto value = member->get<std::int64_t>();
    if (value >= 0) return value;
  }
  // Reached by -1 and also by 3.0, which is stored as a float.
  return std::nullopt;
}

std::optional<bool> BoolMember(const Json& object, std::string_view name) {
  const Json* member = Member(object, name);
  if (member == nullptr || !member->is_boolean()) return std::nullopt;
  return member->get<bool>();
}

std::string Dumped(const Json& message) {
  // Indent -1 keeps the text on one line; the default error handler would throw on invalid UTF-8.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace framing
