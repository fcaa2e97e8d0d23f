// The vornasm program: command line, reading, assembling, writing and the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornasm {

// Exit statuses of vornasm.
constexpr int kStatusWritten = 0;  // every output is written
constexpr int kStatusFailed = 1;   // errors in the input, or a file that cannot be read or written
constexpr int kStatusBadUse = 2;   // a bad command line

// Compiles the VORN BASIC program in file into vornc's assembly text and the source line of
// each assembly line (entry i for line i + 1, 0 for none), with each line's text in texts;
// returns "" or what went wrong.
using BasicCompiler = std::string (*)(const std::string& file, std::string& assembly,
                                      std::vector<std::int64_t>& of_assembly_line,
                                      std::vector<std::string>& texts);

// Runs vornasm with its command line; returns the exit status. --source needs compile_basic.
int RunAssembler(int argc, const char* const* argv, BasicCompiler compile_basic = nullptr);

}  // namespace vornasm
