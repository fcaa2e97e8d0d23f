#include "whole_files/whole_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "whole_files/planned_path.h"

namespace wholefiles {

namespace {

// Writes all the bytes to fd, again after an interruption; false when a write fails.
bool WriteBytes(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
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
  if (file.path == "-") {
    file.direct = true;
    return;
  }
  Destination destination = DestinationOf(file.path);
  file.path = std::move(destination.path);
  file.direct = destination.direct;
}

// Writes the bytes into a file that is not a regular one, as it is; "-" is standard output.
std::string WriteDirectly(const PendingFile& file) {
  if (file.path == "-") {
    return WriteBytes(STDOUT_FILENO, file.bytes) ? "" : Failure("write to", "standard output");
  }
  int fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure("open", file.path);
  bool ok = WriteBytes(fd, file.bytes);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok ? "" : Failure("write", file.path);
}

// Writes the file's bytes under a temporary name in its folder; returns what went wrong.
std::string WriteTemporary(PendingFile& file) {
  std::string pattern = TemporaryBeside(file.path, ".tmp");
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

// Keeps the file that path names under a second name too (a hard link), so that it can be put
// back. Nothing is kept when there is no such file, nor of a folder (which the renaming
// refuses to replace), nor where the file system has no hard links (there the old file is
// lost when a later file cannot be put in place).
void KeepOld(PendingFile& file) {
  struct stat status {};
  if (::lstat(file.path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return;
  file.existed = true;
  std::string pattern = TemporaryBeside(file.path, ".old");
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  // The name mkstemp chose is free for the link once its empty file is gone.
  if (::unlink(pattern.c_str()) == 0 && ::link(file.path.c_str(), pattern.c_str()) == 0)
    file.backup = pattern;
}

// Removes the temporary files and the second names of old files that are still there.
void RemoveTemporaries(std::vector<PendingFile>& files) {
  for (PendingFile& file : files) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    if (!file.backup.empty()) ::unlink(file.backup.c_str());
    file.temporary.clear();
    file.backup.clear();
  }
}

// Puts back what the first count regular files held before they were replaced.
void PutBack(std::vector<PendingFile>& files, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    PendingFile& file = files[i];
    if (file.direct) continue;
    if (!file.backup.empty()) {
      if (::rename(file.backup.c_str(), file.path.c_str()) == 0) file.backup.clear();
    } else if (!file.existed) {
      ::unlink(file.path.c_str());
    }
  }
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigemptyset(&held_);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held_, signal);
  ::sigprocmask(SIG_BLOCK, &held_, &before_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &pipe_before_);
}

SignalsHeld::~SignalsHeld() {
  ::sigaction(SIGPIPE, &pipe_before_, nullptr);
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

bool SignalsHeld::Came() const {
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (sigismember(&pending, signal) == 1 && sigismember(&before_, signal) == 0) return true;
  }
  return false;
}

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

std::string TemporaryBeside(const std::string& path, std::string_view tag) {
  constexpr std::size_t kNameMax = 255;
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t room = kNameMax - tag.size() - 6;
  std::string pattern = path.substr(0, name_start + std::min(path.size() - name_start, room));
  pattern.append(tag).append("XXXXXX");
  return pattern;
}

std::string WriteAll(std::vector<PendingFile>& files) {
  SignalsHeld signals;
  for (PendingFile& file : files) {
    ChooseWay(file);
    if (file.direct) continue;
    std::string problem = WriteTemporary(file);
    if (problem.empty() && signals.Came()) problem = "interrupted";
    if (!problem.empty()) {
      RemoveTemporaries(files);
      return problem;
    }
  }
  // Devices and pipes take their bytes first: one that fails leaves every file as it was.
  for (const PendingFile& file : files) {
    if (!file.direct) continue;
    std::string problem = WriteDirectly(file);
    if (problem.empty() && signals.Came()) problem = "interrupted";
    if (!problem.empty()) {
      RemoveTemporaries(files);
      return problem;
    }
  }
  for (PendingFile& file : files) {
    if (!file.direct) KeepOld(file);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    PendingFile& file = files[i];
    if (file.direct) continue;
    if (::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
      std::string problem = Failure("replace", file.path);
      PutBack(files, i);
      RemoveTemporaries(files);
      return problem;
    }
    file.temporary.clear();
  }
  RemoveTemporaries(files);
  return "";
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool first_exists = ::stat(a.c_str(), &first) == 0;
  const bool second_exists = ::stat(b.c_str(), &second) == 0;
  if (first_exists && second_exists) {
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  if (first_exists || second_exists) return false;
  const std::string first_path = PlannedPath(a);
  return !first_path.empty() && first_path == PlannedPath(b);
}

std::string RefusedOutputs(const std::vector<std::string>& inputs,
                           const std::vector<NamedFile>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    if (output.path == "-") continue;
    for (const std::string& input : inputs) {
      if (input != "-" && SameFile(output.path, input)) {
        return output.option + " " + output.path + " is the input " + input +
               "; it is not written over";
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[j].path != "-" && SameFile(outputs[j].path, output.path)) {
        return outputs[j].option + " " + outputs[j].path + " and " + output.option + " " +
               output.path + " are one file";
      }
    }
  }
  return "";
}

int ReadWholeFile(const std::string& name, std::string& text) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return errno;
  // A regular file's size is known: the text grows once, not by doubling, each time into new
  // pages and copying what it held (a file of 280 KB took 960 KB of them).
  struct stat status {};
  if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    text.reserve(text.size() + static_cast<std::size_t>(status.st_size));
  char block[65536];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, count);
  const int failure = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  return failure;
}

int CloseStandardStreams(const char* program, int status, int failed_status) {
  // A failed run has said what went wrong already, a failed write to standard output among it.
  if (status != 0) return status;
  // A standard output closed from the start is no failure unless something was written to it.
  errno = 0;
  bool out_ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  int out_error = errno;
  // Linux closes the descriptor also when close reports an interruption.
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR && out_ok) {
    out_ok = false;
    out_error = errno;
  }
  if (!out_ok) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 std::strerror(out_error != 0 ? out_error : EIO));
  }
  const bool err_ok = std::fflush(stderr) == 0 && std::ferror(stderr) == 0 &&
                      (::close(STDERR_FILENO) == 0 || errno == EBADF || errno == EINTR);
  return out_ok && err_ok ? status : failed_status;
}

}  // namespace wholefiles
