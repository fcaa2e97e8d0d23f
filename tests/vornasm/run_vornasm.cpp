/*
 * Each run goes through RunTool, which starts a child process in the given folder and hands back
 * its two streams, kept apart, and its status; RunVornasm only fills in VORNASM_PATH. The other
 * functions find outside tools and build program texts.
 */
#include "run_vornasm.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "support/run_program.h"

namespace vornasm_testing {

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& dir) {
  testing_support::ChildRun child =
      testing_support::RunChild(program, args, dir, testing_support::ErrorStream::kOwnFile);
  return {std::move(child.out), std::move(child.err), child.status};
}

ToolRun RunVornasm(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  return RunTool(VORNASM_PATH, args, dir);
}

std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // With <= a last empty entry is tried too: "/a:" gives /a/NAME, then NAME alone, which is looked
  // up in the current folder.
  while (start <= dirs.size()) {
    std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string SmallProgram() {
  return LfLines({"\torg\t$1000", "start\tldaa\t#$41", "\tswi", "\tend\tstart"});
}

}  // namespace vornasm_testing
