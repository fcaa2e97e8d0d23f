/*
 * Replaces files through temporaries: one pass writes the bytes of each beside its target, and a
 * second renames them into place and sends "-" to standard output. The temporary field is the
 * shared state: it names what RemoveTemporaries must still delete, and is cleared once a rename
 * succeeds.
 */
#include "vornasm/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vornasm {

namespace {

// The permissions a new file gets: read and write for all, less the umask.
mode_t NewFileMode() {
  // umask can only be read by setting it, so the second call puts the old mask back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteBytes(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::string Failure(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Writes the file's bytes under a temporary name in its folder; returns what went wrong.
std::string WriteTemporary(PendingFile& file) {
  std::string pattern = file.path + ".tmpXXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Failure("create a file beside", file.path);
  file.temporary = pattern;
  // mkstemp creates the file for its owner alone, so the usual mode is set here.
  bool ok = ::fchmod(fd, NewFileMode()) == 0 && WriteBytes(fd, file.bytes);
  // close may change errno, so the cause of the first failure is kept for the message.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok ? "" : Failure("write", file.path);
}

void RemoveTemporaries(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
  }
}

}  // namespace

std::string WriteAll(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (file.path == "-") continue;
    std::string problem = WriteTemporary(file);
    if (!problem.empty()) {
      RemoveTemporaries(files);
      return problem;
    }
  }
  for (PendingFile& file : files) {
    if (file.path == "-") {
      // Without the flush, a failure could stay hidden in stdout's buffer.
      if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), stdout) != file.bytes.size() || std::fflush(stdout) != 0) {
        RemoveTemporaries(files);
        return Failure("write", "standard output");
      }
      continue;
    }
    if (::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
      // The message is made first, since unlink may overwrite errno.
      std::string problem = Failure("replace", file.path);
      RemoveTemporaries(files);
      return problem;
    }
    file.temporary.clear();
  }
  return "";
}

}  // namespace vornasm
