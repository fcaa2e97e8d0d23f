// The run-time library block that closes every output file: lib_sum, lib_chast and lib_cmpw,
// which the word statements call (let, if), and the end directive.
#pragma once

namespace vornc {

// Writes the 29 lines of the run-time library block, ending with "\tend".
void EmitLibrary();

}  // namespace vornc
