// vornsim: assembles a program that vornc wrote, or compiles one in VORN BASIC, and runs it on a
// simulated MC6800.
#include "debug/commands.h"
#include "vornsim/basic_program.h"
#include "vornsim/simulator.h"
#include "whole_files/whole_files.h"

int main(int argc, char** argv) {
  const int status = vornsim::RunSimulator(argc, argv, vornsim::CompileBasicProgram, debug::RunDebugger);
  return wholefiles::CloseStandardStreams("vornsim", status, vornsim::kStatusBadUse);
}
