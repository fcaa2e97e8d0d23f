// vornopt: the optimizer after vornc, from vornc's assembly text to a faster, smaller program.
#include "vornopt/vornopt.h"

int main(int argc, char** argv) { return vornopt::RunOptimizer(argc, argv); }
