// A program made ready to run: read, compiled from VORN BASIC or assembled, or loaded as an
// image, with what the assembly knows of its lines and labels.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "vornsim/options.h"
#include "vornsim/run.h"
#include "vornsim/simulator.h"

namespace vornsim {

// Its views (lines, the symbols' names) point into text, so it stays where it was made.
struct LoadedProgram {
  LoadedProgram() = default;
  LoadedProgram(const LoadedProgram&) = delete;
  LoadedProgram& operator=(const LoadedProgram&) = delete;

  std::string name;                     // the file, as named
  std::string text;                     // the assembly text (or the image file's bytes)
  std::vector<std::string_view> lines;  // the assembly lines; none for an image
  bool from_basic = false;
  BasicLines basic;                     // for a program compiled from VORN BASIC
  std::unique_ptr<Image> image;         // as assembled or loaded, before it runs
  mcasm::Assembly assembly;             // the labels, and with keep_lines each line's kind
};

// Reads, compiles and assembles (or loads) options.program into program, as vornsim runs it.
// Returns 0, or vornsim's exit status after saying on standard error what went wrong. With
// keep_lines, program.assembly keeps what each assembly line turned into.
int LoadProgram(const Options& options, BasicCompiler compile_basic, bool keep_lines, LoadedProgram& program);

}  // namespace vornsim
