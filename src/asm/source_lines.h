// Cuts an assembly file into its lines.
#pragma once

#include <string_view>
#include <vector>

namespace mcasm {

// The lines of text, without their line ends. A line ends with LF, and a CR directly before the
// LF belongs to the line end; a last line without a line end is a line too, and a line end at
// the very end adds no empty line. Each view points into text.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace mcasm
