// vorncheck: says what vornc does with each line of a VORN BASIC program.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/vorncheck.h"
#include "whole_files/whole_files.h"

namespace {

// Writes text to fd, again after an interruption; returns 0, or the errno of the failure.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace

// A report that cannot be written is no clean check: an editor or a CI job must not take the
// silence for one.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  int status = vorncheck::RunVorncheck(args, out, err);
  if (const int failure = WriteAll(STDOUT_FILENO, out); failure != 0) {
    err +=
        "vorncheck: cannot write to standard output: " + std::string(std::strerror(failure)) + "\n";
    status = vorncheck::kWriteFailed;
  }
  if (WriteAll(STDERR_FILENO, err) != 0) status = vorncheck::kWriteFailed;
  return wholefiles::CloseStandardStreams("vorncheck", status, vorncheck::kWriteFailed);
}
