/*
 * Turns a source name into a descriptor that can be read more than once, runs vornc's compile on
 * it and hands over the assembly with its line map. CompileBasicFile gets the descriptor from
 * OpenSource, which sends anything but a regular file through RegularCopyOf. During the run a
 * Recorder collects line offsets and texts, which join the assembly text once the run has ended.
 */
#include "basic_compile/compile_basic.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

#include "common/compile_listener.h"
#include "common/state.h"
#include "driver/end_in_process.h"
#include "driver/run.h"

namespace basic_compile {

namespace {

// Hears the compile and keeps its lines; goes on past an undefined name, noting the first.
class Recorder final : public vornc::CompileListener {
 public:
  void LineBegins(std::int64_t number, std::uint64_t output_offset) override {
    line_ = number;
    // The characters begin at position 1 of the shared buffer; LineRecorder keeps its own copy of
    // them.
    const auto* at = reinterpret_cast<const char*>(&vornc::LineBuffer.at[1]);
    lines.LineBegins(output_offset, {at, static_cast<std::size_t>(vornc::LineBuffer.length)});
  }
  void LineEnds(std::uint64_t) override {}
  void LinesEnd(std::uint64_t output_offset) override { lines.LinesEnd(output_offset); }
  bool NameNotFound(vornc::LinePiece) override {
    if (stop_line == 0) stop_line = line_;
    return true;
  }

  LineRecorder lines;
  std::int64_t stop_line = 0;

 private:
  std::int64_t line_ = 0;
};

}  // namespace

int RegularCopyOf(int fd) {
  const int copy = ::memfd_create("vornc-source", MFD_CLOEXEC);
  if (copy < 0) return -1;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(copy);
      // close may change errno, and the caller needs the reason the read failed.
      errno = saved;
      return -1;
    }
    // write may take less than it is given: if 4096 of 65536 bytes go out, the next turn starts at
    // byte 4096.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(copy, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) {
        ::close(copy);
        return -1;
      }
      done += put;
    }
  }
  // vornc reads the source from where it stands.
  if (::lseek(copy, 0, SEEK_SET) != 0) {
    ::close(copy);
    return -1;
  }
  return copy;
}

// The descriptor is the caller's own even for "-": it is a duplicate, so closing it leaves
// standard input open.
OpenedSource OpenSource(std::string_view name) {
  OpenedSource source;
  int& fd = source.fd;
  // "-" is standard input, which is read into memory like any other source that is no file.
  fd = name == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                   : ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  // Opening a directory for reading succeeds, so it is turned into an error here.
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    fd = -1;
    errno = EISDIR;
  }
  if (fd >= 0 && !S_ISREG(info.st_mode)) {
    const int copy = RegularCopyOf(fd);
    const int saved = errno;
    ::close(fd);
    fd = copy;
    errno = saved;
    // The size has to come from the copy, since a pipe's own st_size does not say how much was
    // read from it.
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
      const int failure = errno;
      ::close(fd);
      fd = -1;
      errno = failure;
    }
  }
  if (fd < 0) {
    source.problem = std::strerror(errno);
    return source;
  }
  source.size = static_cast<std::uint64_t>(info.st_size);
  return source;
}

// On a source that cannot be read, program is left as the caller passed it.
CompileResult CompileBasicFile(std::string_view name, CompiledProgram& program) {
  CompileResult result;
  const OpenedSource source = OpenSource(name);
  if (source.fd < 0) {
    result.readable = false;
    result.problem = source.problem;
    return result;
  }
  Recorder recorder;
  std::string assembly;
  vornc::MemoryCompile compile;
  compile.source_fd = source.fd;
  compile.source_name = name;
  compile.assembly = &assembly;
  compile.listener = &recorder;
  // compile points to assembly and recorder, so both must outlive this call.
  const vornc::InProcessEnd end =
      vornc::RunInProcess([&] { return vornc::CompileInMemory(compile); });
  ::close(source.fd);
  // The recorder goes on past every undefined name, so only a failed read ends the run early.
  if (end.ended_early) {
    result.readable = false;
    result.problem = "read failed";
    return result;
  }
  // Still 0 when every name was found, since source lines count from 1.
  result.stop_line = recorder.stop_line;
  recorder.lines.TakeInto(std::move(assembly), program);
  return result;
}

}  // namespace basic_compile
