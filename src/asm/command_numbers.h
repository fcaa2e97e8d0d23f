// Numbers and addresses as the toolchain's command lines take them.
#pragma once

#include <string_view>

namespace mcasm {

// Reads a number up to limit: "$" or "0x" and hexadecimal digits, or decimal digits; false for
// anything else, more than eight digits or a value above limit.
bool ReadCommandNumber(std::string_view text, unsigned limit, unsigned& value);

}  // namespace mcasm
