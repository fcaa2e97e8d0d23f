// Writing output files whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace vornasm {

// One file to write: where, and its bytes. The name "-" stands for standard output.
struct PendingFile {
  std::string path;
  std::string bytes;
  std::string temporary;  // set while the bytes wait beside the file under a temporary name
};

// Writes each file's bytes into a temporary file beside it, then, when every one is written,
// renames them all into place, so that an existing file keeps its bytes unless its new bytes
// are complete. Returns an empty text, or what went wrong; then no file was replaced.
std::string WriteAll(std::vector<PendingFile>& files);

}  // namespace vornasm
