// Runs the built vornasm, and the tools that judge its output, in a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vornasm_testing {

struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; 128 + signal when killed by a signal
};

// Runs program with args in dir, capturing both of its output streams.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& dir);

// Runs vornasm with args in dir.
ToolRun RunVornasm(const std::vector<std::string>& args, const std::filesystem::path& dir);

// The program of that name on PATH, or an empty path.
std::filesystem::path FindOnPath(const std::string& name);

// Joins lines, each followed by LF.
std::string LfLines(const std::vector<std::string>& lines);

// ldaa #$41, swi at $1000, started at $1000: the program of the tests that need any small one.
std::string SmallProgram();

}  // namespace vornasm_testing
