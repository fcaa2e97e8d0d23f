#include "check/vorncheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/checker.h"
#include "check/options.h"
#include "whole_files/whole_files.h"

namespace vorncheck {

namespace {

// The annotated assembly, written to a temporary file beside the file its name stands for and
// renamed over that only when it is complete and no signal came meanwhile. A device or a pipe
// cannot be replaced: its bytes are kept until the end and written to it in place.
class AnnotatedFile : public AnnotatedOutput {
 public:
  explicit AnnotatedFile(const std::string& name) : destination_(wholefiles::DestinationOf(name)) {
    if (destination_.direct) return;
    temporary_ = wholefiles::TemporaryBeside(destination_.path, ".vorncheck-");
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) problem_ = std::strerror(errno);
  }
  ~AnnotatedFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
      if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
  }
  AnnotatedFile(const AnnotatedFile&) = delete;
  AnnotatedFile& operator=(const AnnotatedFile&) = delete;

  void Put(std::string_view bytes) override {
    buffer_ += bytes;
    // A direct destination has no open descriptor before Finish, and Flush would drop the bytes,
    // so they stay in the buffer. Other output is written whenever 1 MiB has gathered.
    if (!destination_.direct && buffer_.size() >= kFlushSize) Flush();
  }

  // Finishes the file under its name; returns "" or what went wrong.
  std::string Finish() {
    if (destination_.direct) {
      fd_ = ::open(destination_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return problem_ = std::strerror(errno);
      Flush();
      if (::close(fd_) != 0 && problem_.empty()) problem_ = std::strerror(errno);
      fd_ = -1;
      return problem_;
    }
    Flush();
    if (problem_.empty() && held_.Came()) problem_ = "interrupted";
    if (problem_.empty() && ::fchmod(fd_, wholefiles::NewFileMode()) != 0)
      problem_ = std::strerror(errno);
    if (problem_.empty() && ::close(fd_) != 0) problem_ = std::strerror(errno);
    fd_ = problem_.empty() ? -1 : fd_;
    if (problem_.empty() && ::rename(temporary_.c_str(), destination_.path.c_str()) != 0) {
      problem_ = std::strerror(errno);
      ::unlink(temporary_.c_str());
    }
    return problem_;
  }
  [[nodiscard]] const std::string& Problem() const { return problem_; }

 private:
  static constexpr std::size_t kFlushSize = 1 << 20;

  // Writes the buffer out; the first failure is kept in problem_ and ends the writing.
  void Flush() {
    std::string_view rest = buffer_;
    while (problem_.empty() && fd_ >= 0 && !rest.empty()) {
      const ssize_t put = ::write(fd_, rest.data(), rest.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        problem_ = put < 0 ? std::strerror(errno) : "nothing written";
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
    // Cleared after a failure too: the output is lost by then, and later calls of Put must not
    // pile up memory.
    buffer_.clear();
  }

  // SIGINT and the like wait while the file is made (the whole check, a second or two for a
  // million lines): one that came removes the temporary, in the destructor, before it ends the
  // run, and the old file stays.
  wholefiles::SignalsHeld held_;
  wholefiles::Destination destination_;
  std::string temporary_;
  int fd_ = -1;
  std::string buffer_;
  std::string problem_;
};

}  // namespace

int RunVorncheck(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Options options;
  const std::string problem = ParseOptions(args, options);
  if (!problem.empty()) {
    err += "vorncheck: " + problem + "\nTry 'vorncheck --help' for more information.\n";
    return kBadUsage;
  }
  if (options.help) {
    out += HelpText();
    return kClean;
  }
  if (options.version) {
    out += VersionText();
    return kClean;
  }
  bool unreadable = false;
  bool unwritten = false;
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
  bool first_json = true;
  std::string& report = options.json ? out : err;
  if (!options.annotate.empty()) {
    const std::string refused =
        wholefiles::RefusedOutputs(options.files, {{"--annotate", options.annotate}});
    if (!refused.empty()) {
      err += "vorncheck: " + refused + "\nTry 'vorncheck --help' for more information.\n";
      return kBadUsage;
    }
  }
  if (options.json) out += "[\n";
  for (const std::string& file : options.files) {
    FileCheck check(file, options);
    std::unique_ptr<AnnotatedFile> annotated;
    if (!options.annotate.empty()) {
      annotated = std::make_unique<AnnotatedFile>(options.annotate);
      if (!annotated->Problem().empty()) {
        err += "vorncheck: cannot write '" + options.annotate + "': " + annotated->Problem() + "\n";
        return kWriteFailed;
      }
    }
    const CheckResult& result = check.Run(annotated.get());
    if (!result.readable) {
      err += "vorncheck: cannot " + std::string(result.lines == 0 ? "open" : "read") + " '" + file +
             "': " + result.problem + "\n";
      unreadable = true;
      continue;
    }
    check.AppendReport(report, errors, warnings, first_json);
    if (annotated) {
      if (result.stop_line != 0) {
        err += "vorncheck: vornc stops at line " + std::to_string(result.stop_line) + " of '" +
               file + "' for an undefined variable, so '" + options.annotate + "' is not written\n";
        ++errors;
      } else if (const std::string failed = annotated->Finish(); !failed.empty()) {
        err += "vorncheck: cannot write '" + options.annotate + "': " + failed + "\n";
        unwritten = true;
      }
    }
  }
  if (options.json) out += first_json ? "]\n" : "\n]\n";
  const std::string summary = Summary(errors, warnings);
  if (!options.quiet && !summary.empty()) err += summary + "\n";
  if (unwritten) return kWriteFailed;
  if (unreadable) return kBadUsage;
  return errors != 0 ? kErrors : kClean;
}

}  // namespace vorncheck
