/*
 * Defines the per-thread variables that the scanning, label numbering and output of a compile
 * share. constinit rules out run-time initialization, so a new thread starts from constant values;
 * its LineText, Names and RunNames are null until set.
 */
#include "common/state.h"

#include "common/compile_listener.h"

namespace vornc {

thread_local constinit SourceLine LineBuffer;
thread_local constinit const unsigned char* LineText = nullptr;
thread_local constinit int Cursor = 0;
thread_local constinit LinePiece Token;
thread_local constinit std::array<unsigned char, 256 + kPieceSlack> QuoteBuffer{};
thread_local constinit std::int64_t LineNumber = 0;
thread_local constinit std::int64_t LabelCounter = 0;
thread_local constinit LabelDigits GeneratedLabels;
thread_local constinit NameTable* RunNames = nullptr;
thread_local constinit NameTable* Names = nullptr;
thread_local constinit OutputFile AsmFile;
thread_local constinit OutputFile Console;
thread_local constinit CompileListener* Listener = nullptr;

}  // namespace vornc
