// vornasm: assembles MC6800 assembly text into an image for an EPROM programmer, an emulator
// or vornsim.
#include "vornasm/basic_source.h"
#include "vornasm/vornasm.h"

int main(int argc, char** argv) { return vornasm::RunAssembler(argc, argv, vornasm::CompileBasicSource); }
