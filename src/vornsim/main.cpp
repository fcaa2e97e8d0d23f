// vornsim: assembles a program that vornc wrote, or compiles one in VORN BASIC, and runs it on a
// simulated MC6800; with --debug, the debugger, and with --dap, the debug adapter (built when
// nlohmann-json is there).
#include "debug/commands.h"
#include "vornsim/basic_program.h"
#include "vornsim/simulator.h"
#include "whole_files/whole_files.h"
#ifdef VORNSIM_DAP
#include "dap/run.h"
#endif

int main(int argc, char** argv) {
#ifdef VORNSIM_DAP
  const int status = vornsim::RunSimulator(argc, argv, vornsim::CompileBasicProgram,
                                           debug::RunDebugger, dap::ServeDap);
#else
  const int status =
      vornsim::RunSimulator(argc, argv, vornsim::CompileBasicProgram, debug::RunDebugger);
#endif
  return wholefiles::CloseStandardStreams("vornsim", status, vornsim::kStatusBadUse);
}
