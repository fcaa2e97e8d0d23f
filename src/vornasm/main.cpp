// vornasm: assembles MC6800 assembly text into an image for an EPROM programmer, an emulator
// or vornsim.
#include "vornasm/basic_source.h"
#include "vornasm/vornasm.h"
#include "whole_files/whole_files.h"

int main(int argc, char** argv) {
  const int status = vornasm::RunAssembler(argc, argv, vornasm::CompileBasicSource);
  return wholefiles::CloseStandardStreams("vornasm", status, vornasm::kStatusFailed);
}
