// The line buffer for the scanner and reader tests: a line stored as a read stores it, and every
// line a source's bytes read into, with the whole line buffer behind each.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/source_file.h"
#include "reference/plain_rules.h"
#include "scanner/scanner.h"
#include "support/run_program.h"

namespace testing_support {

// Stores a line as a read does: positions 1 to its length, the rest left as it was.
inline void StoreLine(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    vornc::LineBuffer.at[i + 1] = static_cast<unsigned char>(line[i]);
  vornc::LineBuffer.length = static_cast<int>(line.size());
  vornc::ReadLineFromBuffer();
}

// Reads bytes, written to a file, with the compiler's reader from an empty line buffer: each
// line's whole buffer (positions 1 to 255) and its length, as reference::ReadLines gives them.
inline std::vector<vornc::reference::ReadLine> ReadAllLines(const std::string& bytes) {
  TempDir dir;
  const auto path = dir.Write("source", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<vornc::reference::ReadLine> reads;
  if (fd < 0) return reads;
  static vornc::SourceFile source;  // large: not on the stack
  source.Attach(fd, "source");
  vornc::ResetScanner();
  while (!source.AtEnd()) {
    source.ReadLine();
    reads.push_back(
        {std::string(reinterpret_cast<const char*>(&vornc::LineBuffer.at[1]), vornc::kLineCapacity),
         static_cast<std::size_t>(vornc::LineBuffer.length)});
  }
  source.Detach();
  ::close(fd);
  return reads;
}

}  // namespace testing_support
