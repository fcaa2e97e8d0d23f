// vorncheck: says what vornc does with each line of a VORN BASIC program.
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/vorncheck.h"

namespace {

// Writes text to fd, again after an interruption; what a failed write leaves is dropped, as
// nothing is left to tell it.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int status = vorncheck::RunVorncheck(args, out, err);
  WriteAll(STDOUT_FILENO, out);
  WriteAll(STDERR_FILENO, err);
  return status;
}
