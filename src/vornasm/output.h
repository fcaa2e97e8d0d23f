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
  bool direct = false;    // not a regular file: written in place
};

// Writes each file's bytes into a temporary file beside it, then, when every one is written,
// renames them all into place, so that an existing file keeps its bytes unless its new bytes
// are complete. A symbolic link stays: the file it names is the one replaced. What is not a
// regular file (a device such as /dev/null, a pipe) cannot be replaced and is written
// directly, after the others are in place. Returns an empty text, or what went wrong; then no
// regular file was replaced.
std::string WriteAll(std::vector<PendingFile>& files);

}  // namespace vornasm
