// vornsim: assembles a program that vornc wrote and runs it on a simulated MC6800.
#include "vornsim/simulator.h"

int main(int argc, char** argv) { return vornsim::RunSimulator(argc, argv); }
