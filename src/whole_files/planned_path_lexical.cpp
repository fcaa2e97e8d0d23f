// PlannedPath for the wasm build, whose libc++ has no std::filesystem. WASI has no symbolic
// links the tools would follow, so the path is made absolute and "." and ".." taken out by
// their names alone.
#include "whole_files/planned_path.h"

#include <unistd.h>

#include <vector>

namespace wholefiles {

std::string PlannedPath(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') {
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) return "";
    whole = std::string(folder) + "/" + whole;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= whole.size()) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string planned;
  for (const std::string& part : parts) planned += "/" + part;
  return planned.empty() ? "/" : planned;
}

}  // namespace wholefiles
