// Runs the built vornsim (and vornc before it) in a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vornsim_testing {

struct SimResult {
  std::string out;  // standard output: for vornsim, what the program printed
  std::string err;  // standard error: for vornsim, messages, trace, statistics
  int status = -1;  // the exit status; 128 + signal when killed by a signal
};

// Runs program with args in dir, capturing both of its output streams.
SimResult RunCapturing(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& dir);

// Runs vornsim with args in dir.
SimResult RunVornsim(const std::vector<std::string>& args, const std::filesystem::path& dir);

// Writes asm_text as prog.asm into a fresh folder and runs vornsim on it, options first.
SimResult RunAssembly(const std::string& asm_text, const std::vector<std::string>& options = {});

// Compiles a VORN BASIC source with vornc into asm_text; false when vornc did not finish.
bool Compile(const std::string& source, std::string& asm_text);

// Joins lines, each followed by CR LF, as vornc writes them.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace vornsim_testing
