// libFuzzer target for vorncheck: arbitrary bytes as a source file, checked as a whole
// (vorncheck's command line, the file check through the compiler's seam, the report) in the
// text form with every finding on, and in JSON with --annotate. Both runs must end with the
// same status; the first undefined-variable finding must be on the line where vornc's own run
// stops, and none may come when vornc completes; the annotated file must be written exactly
// when vornc completes, be vornc's output once its comments are out, and assemble to the same
// bytes. Anything else aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "agreement.h"
#include "check/vorncheck.h"
#include "in_process.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const std::string& report) {
  std::fprintf(stderr, "check_fuzz: %s\n%s\n", what.c_str(), report.substr(0, 4000).c_str());
  std::abort();
}

// A folder of the run's own for the source and the annotated file, removed with it (libFuzzer
// ends a process without running what atexit registered).
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "check_fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) Fail("no temporary folder", "");
    path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  [[nodiscard]] const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line of the first JSON object named "undefined"; 0 for none.
std::int64_t FirstUndefinedLine(const std::string& json) {
  const std::size_t first = json.find("\"name\":\"undefined\"");
  if (first == std::string::npos) return 0;
  const std::size_t object = json.rfind("{\"file\"", first);
  const std::size_t line =
      object == std::string::npos ? std::string::npos : json.find("\"line\":", object);
  if (line == std::string::npos) Fail("a finding without its line", json);
  return std::strtoll(json.c_str() + line + 7, nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const in_process::Run vornc = in_process::Compile(source);
  const std::int64_t stop = agreement::StopLine(vornc);
  if (stop < 0) Fail("vornc's console names no stop line", vornc.console);

  const Folder folder;
  const fs::path program = folder.Path() / "prog.bas";
  const fs::path annotated = folder.Path() / "prog.asm";
  {
    std::ofstream out(program, std::ios::binary | std::ios::trunc);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    if (!out) Fail("cannot write the source", "");
  }

  std::string text_out;
  std::string text_err;
  const int text_status =
      vorncheck::RunVorncheck({"-Wunused", program.string()}, text_out, text_err);
  std::string json;
  std::string json_err;
  const int json_status = vorncheck::RunVorncheck(
      {"--format=json", "-q", "--annotate", annotated.string(), program.string()}, json, json_err);
  if (text_status != vorncheck::kClean && text_status != vorncheck::kErrors)
    Fail("the text run failed", text_err);
  if (json_status != text_status)
    Fail("the JSON run ended otherwise than the text run", json + json_err);
  if (!json.starts_with("[\n") || !json.ends_with("]\n")) Fail("the JSON report is no array", json);

  const std::int64_t first = FirstUndefinedLine(json);
  if (first != stop) {
    Fail("the first undefined variable is at line " + std::to_string(first) + ", vornc stops at " +
             std::to_string(stop),
         json);
  }
  if (stop != 0) {
    if (json_status != vorncheck::kErrors) Fail("vornc stops, vorncheck finds no error", json);
    if (fs::exists(annotated)) Fail("an annotated file of a program vornc stops on", json_err);
    return 0;
  }
  if (!fs::exists(annotated)) Fail("no annotated file of a complete compile", json_err);
  const std::string with_comments = ReadAll(annotated);
  if (!agreement::IsOutputWithComments(with_comments, vornc.output))
    Fail("the annotated file is not vornc's output", "");
  bool assembled = false;
  if (const std::string problem =
          agreement::AssembleTheSame(vornc.output, with_comments, assembled);
      !problem.empty()) {
    Fail(problem, "");
  }
  return 0;
}
