// The pieces of vornasm's and vornsim's command lines: option values and numbers.
#pragma once

#include <string_view>

namespace mcasm {

// Reads a number up to limit: "$" or "0x" and hexadecimal digits, or decimal digits; false for
// anything else, more than eight digits or a value above limit.
bool ReadCommandNumber(std::string_view text, unsigned limit, unsigned& value);

// Reads the value of the option name at argv[i], given as "NAME VALUE" (i then steps over the
// value) or "NAME=VALUE"; false when there is none.
bool OptionValue(int argc, const char* const* argv, int& i, std::string_view name,
                 std::string_view& value);

}  // namespace mcasm
