// vornsim --dap: the debug adapter on a pair of file descriptors.
#pragma once

#include "vornsim/simulator.h"

namespace dap {

// Serves the Debug Adapter Protocol, reading the client's messages from in and writing the
// adapter's to out, until disconnect or the end of the input. While the program runs, a
// message that comes is read between two slices of the run. The exit status: 0 after
// disconnect, 1 when the input ends without it or the client cannot be written to.
int RunDap(int in, int out, vornsim::BasicCompiler compile_basic);

// RunDap on standard input and output, for vornsim --dap. Standard output is the client's
// channel alone: whatever else writes to it goes to standard error instead.
// The options are vornsim's command line, which holds nothing for the adapter but --dap.
int ServeDap(const vornsim::Options& options, vornsim::BasicCompiler compile_basic);

}  // namespace dap
