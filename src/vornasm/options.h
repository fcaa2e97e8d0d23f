// vornasm's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_formats/image_formats.h"

namespace vornasm {

// The syntax that the export writes the program in.
enum class Export : std::uint8_t {
  kNone,
  kMotorola,  // plain Motorola syntax: org, fcb, fdb, fcc, rmb, equ, end
  kCrasm,     // the spelling crasm, Debian's MC6800 assembler, reads
  kGas,       // GNU as for the 68HC11 (m68hc11-as), one section for each run of bytes
};

struct Options {
  std::vector<std::string> sources;
  std::string output;  // empty: the first source with .s19 (or, for an export, standard output)
  std::optional<image_formats::Format> format;  // empty: from the output's extension
  int record_bytes = image_formats::kDefaultRecordBytes;
  std::uint8_t fill = 0xFF;
  std::optional<std::uint16_t> start;
  std::string listing;
  std::string basic_source;  // --source: the VORN BASIC program the assembly was compiled from
  std::string map;
  // --deps[=FILE]: a make-style dependency line, the outputs on the sources; by default in the
  // image's name with .d.
  bool deps = false;
  std::string deps_file;
  Export exported = Export::kNone;
  bool monitor = false;  // --monitor: the installed target monitor is assembled behind the sources
  // -D NAME=VALUE: names with their values, as if by equ before the sources.
  std::vector<std::pair<std::string, std::uint16_t>> definitions;
  bool optimize = false;  // -O: the program (one source) goes through vornopt first
  int max_errors = 20;
  bool help = false;
  bool version = false;
};

// Reads argv into options. Returns an empty text, or a message saying what is wrong.
std::string ReadOptions(int argc, const char* const* argv, Options& options);

// The help and version texts, which --help and --version write to standard output.
const char* UsageText();
const char* VersionText();

}  // namespace vornasm
