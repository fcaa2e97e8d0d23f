// The vornsim program: command line, reading, assembling, running and the exit status.
#pragma once

#include <string>

#include "vornsim/run.h"

namespace vornsim {

// Exit statuses of vornsim.
constexpr int kStatusEnded = 0;          // the program ended through service $38
constexpr int kStatusAssemblyError = 1;  // the text could not be assembled
constexpr int kStatusRunTimeFault = 2;   // the program faulted while it ran
constexpr int kStatusBadUse = 3;         // a bad command line or an unreadable file

// Compiles the VORN BASIC program in file into assembly text and the source lines of its
// assembly lines; returns 0, or the exit status after saying on standard error why not.
using BasicCompiler = int (*)(const std::string& file, std::string& assembly, BasicLines& lines);

struct Options;

// A front end that takes the program over once the command line is read (the debugger, the
// debug adapter); returns the exit status.
using FrontEnd = int (*)(const Options& options, BasicCompiler compile_basic);
// The debugger's: it builds the run's machine from the options, as a plain run does, into them.
using MachineFrontEnd = int (*)(Options& options, BasicCompiler compile_basic);

// Runs vornsim with its command line; returns the exit status. A program named NAME.bas is
// compiled with compile_basic first (when there is none, it is taken for assembly text). With
// --debug, debugger runs it; --dap hands the session to dap_server. Without them, the option is
// refused.
int RunSimulator(int argc, const char* const* argv, BasicCompiler compile_basic = nullptr,
                 MachineFrontEnd debugger = nullptr, FrontEnd dap_server = nullptr);

}  // namespace vornsim
