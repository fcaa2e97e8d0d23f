// Writing output files whole or not at all, and refusing an output that is one of the inputs.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace wholefiles {

// One file to write: where, and its bytes. The name "-" stands for standard output.
struct PendingFile {
  std::string path;
  std::string bytes;
  std::string temporary;  // set while the bytes wait beside the file under a temporary name
  bool direct = false;    // not a regular file: written in place
  std::string backup;     // set while the old file is kept under a second name, for a way back
  bool existed = false;   // a file of that name was there before
};

// Writes each file's bytes into a temporary file beside it, then, when every one is written,
// renames them all into place, so that every existing file keeps its bytes unless all the new
// ones are complete. A symbolic link stays: the file it names is the one replaced. What is not
// a regular file (a device such as /dev/null, a pipe, "-") cannot be replaced and is written
// directly, before any file is replaced. SIGINT, SIGTERM, SIGHUP and SIGQUIT wait while the
// files are written and renamed: one that came before the renaming removes the temporaries
// and ends the run as the signal does, with no file replaced. Returns an empty text, or what
// went wrong; then no regular file was replaced.
std::string WriteAll(std::vector<PendingFile>& files);

// Where the bytes meant for a name go: the file a symbolic link names is the one replaced, and
// an existing file that is neither a regular file nor a folder (a device, a pipe) is written in
// place, since renaming over it would put a regular file where it was.
struct Destination {
  std::string path;     // the file to replace, or to write in place
  bool direct = false;  // write in place
};
Destination DestinationOf(const std::string& name);

// A pattern for mkstemp beside path: path, then tag and six X. The file name is cut so that
// the temporary's name stays within the 255 bytes a folder entry holds.
std::string TemporaryBeside(const std::string& path, std::string_view tag);

// The signals that end a run from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT) wait while an
// object of this lives, so that files can be written and renamed and, when one came, the
// temporaries removed first; it ends the run as it does when they are let through again, at
// the object's end. A closed pipe is meanwhile a failed write, not the end of the run.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // Whether one of them has come meanwhile.
  [[nodiscard]] bool Came() const;

 private:
  sigset_t held_;
  sigset_t before_;
  struct sigaction pipe_before_ {};
};

// The permissions a new file gets: read and write for all, less the umask.
mode_t NewFileMode();

// Whether two names are one regular file: the same device and inode, reached through ./, a
// symbolic link or a hard link alike. A name that does not exist yet is compared by its path
// with the symbolic links of its folders resolved.
bool SameFile(const std::string& a, const std::string& b);

// One file of a command line: the option that named it (for an output), and its name.
struct NamedFile {
  std::string option;
  std::string path;
};

// Says what is wrong with the outputs of a run: one that is one of the inputs, or two that
// are one file ("" when neither). Standard output ("-") and what is not a regular file (a
// device, a pipe) may be named more than once.
std::string RefusedOutputs(const std::vector<std::string>& inputs,
                           const std::vector<NamedFile>& outputs);

// Reads the whole file into text (appended); 0, or the errno of the failure.
int ReadWholeFile(const std::string& name, std::string& text);

// Ends a program's use of standard output and standard error: flushes both and closes them,
// and when either has failed (a write, the flush or the close) says so on standard error, as
// far as that still takes a word. Returns status, or failed_status after such a failure when
// status was 0 (a failed run has said what went wrong already).
int CloseStandardStreams(const char* program, int status, int failed_status);

}  // namespace wholefiles
