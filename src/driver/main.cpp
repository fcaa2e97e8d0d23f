// vornc: compiles a VORN BASIC program into MC6800 assembly text.
#include "driver/run.h"

int main(int argc, char** argv) { return vornc::RunCompiler(argc, argv); }
