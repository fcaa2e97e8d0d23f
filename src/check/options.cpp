/*
 * Turns the command line into an Options and supplies the help and version texts. ParseOptions
 * walks the arguments from left to right and hands those that begin with -W to ParseWarningOption,
 * which edits the table of enabled findings that the Options constructor has filled with the
 * defaults. Both return a message at the first problem, and what earlier arguments set stays set.
 * Order matters in that table: for the same finding, a later argument overrides an earlier one.
 */
#include "check/options.h"

#include <string_view>

namespace vorncheck {

// arg must begin with "-W", since its first two characters are dropped unchecked. When a message
// is returned, options is unchanged.
std::string ParseWarningOption(std::string_view arg, Options& options) {
  std::string_view name = arg.substr(2);
  if (name == "error") {
    options.warnings_are_errors = true;
    return "";
  }
  // As gcc users type them: -Wall the findings that are on by default, -Wextra every one.
  if (name == "all" || name == "extra") {
    // Findings are only switched on here, so "-Wall -Wno-NAME" leaves NAME off, while "-Wno-NAME
    // -Wall" brings back one that is on by default.
    for (const FindingInfo& info : kFindings) {
      if (name == "extra" || info.on_by_default)
        options.enabled[static_cast<std::size_t>(info.finding)] = true;
    }
    return "";
  }
  const bool off = name.starts_with("no-");
  if (off) name.remove_prefix(3);
  const std::optional<Finding> finding = FindingNamed(name);
  std::string problem;
  if (!finding) {
    problem.append("unknown finding '").append(name).append("' in '").append(arg).append("'");
    return problem;
  }
  if (off && InfoOf(*finding).severity == Severity::kError) {
    problem.append("'").append(name).append("' is an error and cannot be turned off");
    return problem;
  }
  options.enabled[static_cast<std::size_t>(*finding)] = !off;
  return "";
}

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  bool only_files = false;
  bool format_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // This test comes first so that after "--" even a name such as "-q" is taken as a file; a lone
    // "-" is one too.
    if (only_files || arg == "-" || !arg.starts_with('-')) {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--format=json" || arg == "--format=text") {
      // Repeating the same format is accepted; only two different ones clash.
      if (format_given && options.json != (arg == "--format=json"))
        return "'--format=json' and '--format=text': give one of them";
      format_given = true;
      options.json = arg == "--format=json";
    } else if (arg == "--annotate" || arg.starts_with("--annotate=")) {
      if (!options.annotate.empty()) return "'--annotate' is given twice";
      if (arg == "--annotate") {
        if (i + 1 == args.size()) return "'--annotate' needs the name of the file to write";
        // Takes the next argument whatever it looks like, even one with a leading '-', and moves i
        // past it so that it isn't read again as a file or an option.
        options.annotate = args[++i];
      } else {
        options.annotate = std::string(arg.substr(11));
      }
      // An empty annotate means "not given" to the checks here, so an empty name, as in
      // "--annotate=", has to be refused.
      if (options.annotate.empty()) return "'--annotate' needs the name of the file to write";
    } else if (arg.starts_with("-W") && arg.size() > 2) {
      const std::string problem = ParseWarningOption(arg, options);
      if (!problem.empty()) return problem;
    } else {
      std::string problem = "unknown option '";
      problem.append(arg).append("'");
      return problem;
    }
  }
  // Help and version need no source file, so they return before the checks on files; a bad
  // argument anywhere on the line has been reported by then.
  if (options.help || options.version) return "";
  if (options.files.empty()) return "no source file named";
  if (!options.annotate.empty() && options.files.size() != 1)
    return "'--annotate' takes exactly one source file";
  return "";
}

std::string HelpText() {
  std::string text =
      "Usage: vorncheck [OPTION]... FILE.bas...\n"
      "       vorncheck --annotate OUT.asm FILE.bas\n"
      "Checks VORN BASIC programs with vornc's own scanner, dispatch and statement compilers,\n"
      "and says what vornc does with the lines it passes over or takes differently from how\n"
      "they read. No assembly file is written, except with --annotate.\n"
      "\n"
      "Options:\n"
      "  -q, --quiet        no summary line\n"
      "  -WNAME             report the finding NAME (also one that is off by default)\n"
      "  -Wno-NAME          do not report the warning NAME\n"
      "  -Werror            report warnings as errors\n"
      "  -Wall              report every finding that is on by default\n"
      "  -Wextra            report every finding, also those that are off\n"
      "  --format=json      one JSON object per finding, on standard output\n"
      "  --annotate OUT.asm write vornc's exact output for FILE.bas to OUT.asm, each source\n"
      "                     line in front of its assembly lines as a '*' comment\n"
      "  --help             this text\n"
      "  --version          the version\n"
      "\n"
      "Findings (errors cannot be turned off; those marked 'off' need -WNAME):\n";
  for (const FindingInfo& info : kFindings) {
    std::string line = "  ";
    line.append(info.name);
    // Pads the two spaces and the name to 20 columns. It would also cut a longer name, so a name
    // needs to stay below 18 characters to keep a gap before the next column.
    line.resize(20, ' ');
    line += info.severity == Severity::kError ? "error    "
                                              : (info.on_by_default ? "warning  " : "off      ");
    line += info.summary;
    text += line + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 without errors, 1 when an error was reported, 2 for a bad command line\n"
      "or a file that cannot be read, 3 when the report or the annotated file cannot be\n"
      "written.\n";
  return text;
}

// The literals are joined at compile time, so VORNC_VERSION has to be a string literal.
std::string VersionText() { return "vorncheck (vornc) " VORNC_VERSION "\n"; }

}  // namespace vorncheck
