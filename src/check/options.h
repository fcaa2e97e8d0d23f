// vorncheck's command line.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"

namespace vorncheck {

struct Options {
  bool quiet = false;                // -q: no summary line
  bool warnings_are_errors = false;  // -Werror
  bool json = false;                 // --format=json
  bool help = false;
  bool version = false;
  std::string annotate;  // --annotate OUT.asm: the annotated assembly file
  std::array<bool, kFindings.size()> enabled{};
  std::vector<std::string> files;

  Options() {
    for (const FindingInfo& info : kFindings)
      enabled[static_cast<std::size_t>(info.finding)] = info.on_by_default;
  }
  [[nodiscard]] bool Enabled(Finding finding) const {
    return enabled[static_cast<std::size_t>(finding)];
  }
};

// Reads the arguments after the program's name into options; returns "" or what is wrong.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// Reads one -WNAME, -Wno-NAME or -Werror into options; returns "" or what is wrong.
std::string ParseWarningOption(std::string_view arg, Options& options);

// The text of --help.
std::string HelpText();

// The text of --version.
std::string VersionText();

}  // namespace vorncheck
