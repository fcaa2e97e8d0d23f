#include "whole_files/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace wholefiles {

namespace {

// Writes all the bytes to fd, again after an interruption; false when a write fails.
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

// "cannot WHAT PATH: " and the reason in errno.
std::string Failure(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Decides how the file is written, as DestinationOf says.
void ChooseWay(PendingFile& file) {
  Destination destination = DestinationOf(file.path);
  file.path = std::move(destination.path);
  file.direct = destination.direct;
}

// Writes the bytes into a file that is not a regular one, as it is.
std::string WriteDirectly(const PendingFile& file) {
  int fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure("open", file.path);
  bool ok = WriteBytes(fd, file.bytes);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok ? "" : Failure("write", file.path);
}

// Writes the file's bytes under a temporary name in its folder; returns what went wrong.
std::string WriteTemporary(PendingFile& file) {
  std::string pattern = file.path + ".tmpXXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Failure("create a file beside", file.path);
  file.temporary = pattern;
  bool ok = ::fchmod(fd, NewFileMode()) == 0 && WriteBytes(fd, file.bytes);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok ? "" : Failure("write", file.path);
}

// Removes the temporary files that are still there.
void RemoveTemporaries(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
  }
}

}  // namespace

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

Destination DestinationOf(const std::string& name) {
  Destination destination{name, false};
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    destination.direct = true;
    return destination;
  }
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = ::realpath(name.c_str(), nullptr)) {
      destination.path = target;
      std::free(target);
    }
  }
  return destination;
}

std::string WriteAll(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (file.path == "-") continue;
    ChooseWay(file);
    if (file.direct) continue;
    std::string problem = WriteTemporary(file);
    if (!problem.empty()) {
      RemoveTemporaries(files);
      return problem;
    }
  }
  for (PendingFile& file : files) {
    if (file.direct) continue;
    if (file.path == "-") {
      if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), stdout) != file.bytes.size() || std::fflush(stdout) != 0) {
        RemoveTemporaries(files);
        return Failure("write", "standard output");
      }
      continue;
    }
    if (::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
      std::string problem = Failure("replace", file.path);
      RemoveTemporaries(files);
      return problem;
    }
    file.temporary.clear();
  }
  for (const PendingFile& file : files) {
    if (!file.direct) continue;
    if (std::string problem = WriteDirectly(file); !problem.empty()) return problem;
  }
  return "";
}

}  // namespace wholefiles
