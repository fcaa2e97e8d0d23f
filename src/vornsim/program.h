// A program made ready to run: read, compiled from VORN BASIC or assembled, or loaded as an
// image, with what the assembly knows of its lines and labels.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "cpu/receiver.h"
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
  BasicLines basic;                  // for a program compiled from VORN BASIC
  std::unique_ptr<Image> image;      // as assembled or loaded, before it runs
  mcasm::Assembly assembly;          // the labels, and with keep_lines each line's kind
  std::deque<std::string> expanded;  // the lines of the macros' uses, which the assembly views
  // Whether the image named its start (not 0, for S-records and Intel HEX); one that did not
  // starts from the reset vector, on the bare machine.
  bool start_given = true;
};

// Reads, compiles and assembles (or loads) options.program into program, as vornsim runs it.
// Returns 0, or vornsim's exit status after saying on standard error what went wrong. With
// keep_lines, program.assembly keeps what each assembly line turned into.
int LoadProgram(const Options& options, BasicCompiler compile_basic, bool keep_lines,
                LoadedProgram& program);

struct Machine;

// How the machine of a run meets the world: what its devices write to, whether a terminal on
// standard input goes raw now (the debugger makes it raw only while the program runs), whether
// the program may read standard input at all (not when the debugger's commands come from it),
// and a source to put between the input and the devices (the debugger's, which keeps every
// byte for a replay); null keeps the input as it is.
struct MachineWorld {
  std::FILE* out = stdout;
  bool raw_now = true;
  bool standard_input = true;
  std::function<mc6800::ByteSource*(mc6800::ByteSource*)> keep_input;
};

// Sets where the loaded program starts (an image without its start from the reset vector,
// on the bare machine; --start) and builds the devices the options name into
// options.run.devices, reading what the options say: the one construction of the machine,
// for a run and for the debugger. Returns 0, or vornsim's exit status after saying why not.
int SetUpMachine(Options& options, LoadedProgram& program, Machine& machine,
                 const MachineWorld& world);

}  // namespace vornsim
