// vornasm's way to the VORN BASIC program behind an assembly file: compiled in memory by
// vornc's own code, for the listing's source lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornasm {

// Compiles the VORN BASIC program in file into vornc's exact assembly text and the source line
// of each assembly line (entry i for line i + 1, 0 for the frame), with the lines' texts;
// returns "" or what went wrong: a file that cannot be read, a program on which vornc stops.
std::string CompileBasicSource(const std::string& file, std::string& assembly,
                               std::vector<std::int64_t>& of_assembly_line,
                               std::vector<std::string>& texts);

}  // namespace vornasm
