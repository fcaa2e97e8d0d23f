// Writing output files whole or not at all.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wholefiles {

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

// Where the bytes meant for a name go: the file a symbolic link names is the one replaced, and
// an existing file that is neither a regular file nor a folder (a device, a pipe) is written in
// place, since renaming over it would put a regular file where it was.
struct Destination {
  std::string path;     // the file to replace, or to write in place
  bool direct = false;  // write in place
};
Destination DestinationOf(const std::string& name);

// The permissions a new file gets: read and write for all, less the umask.
mode_t NewFileMode();

}  // namespace wholefiles
