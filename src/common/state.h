// The state of a compile, all in one place. It lives from start to exit; only the driver sets it
// up (ResetState), and the listener of the compile-wide seam (common/compile_listener.h) is the
// driver's too.
//
// The thread rule, once for all of it: everything here is thread_local. Each thread that
// compiles (a run's own, or one that compiles a stretch of the source ahead of it) has its own
// line buffer, scan state, label count, name table, output and listener, so a statement
// compiler never knows on which thread it runs and shares nothing with another; two runs on two
// threads (compiles in memory) share nothing either. LineNumber, RunNames and Console are the
// run's: a thread ahead neither counts lines nor touches the console, and it never ends the run.
#pragma once

#include <array>
#include <cstdint>

#include "common/label_digits.h"
#include "common/line_piece.h"
#include "common/name_table.h"
#include "common/output_file.h"
#include "common/source_line.h"

namespace vornc {

class CompileListener;

// The scan state (scanner/scanner.h reads and sets it).
//
// The current source line, as the reader stored it.
extern thread_local constinit SourceLine LineBuffer;
// The line's characters, positions 1 to LineBuffer.length, the same bytes as the line buffer's:
// a usual line is read where the source reader holds it (HACKING.md says why), every position
// behind the line from the buffer.
extern thread_local constinit const unsigned char* LineText;
// The position at which the next scan of the line starts.
extern thread_local constinit int Cursor;
// The piece the last scan found: 1 to 255 characters. It is a view of the line's characters, of
// the line buffer, or of a code 0 when the scan started beyond it, so it stays valid until the
// next line is read.
extern thread_local constinit LinePiece Token;

// The pieces a statement keeps while Token is reused are its read step's, views of the line like
// Token (codegen/read_steps.h).
//
// A print text with its double quotes turned into apostrophes, with a piece's slack.
extern thread_local constinit std::array<unsigned char, 256 + kPieceSlack> QuoteBuffer;

// The counts.
//
// One past the number of the line being compiled; 1 at the start. It and LabelCounter count in
// 64 bits, so that neither wraps in any source a file can hold: in 16 bits, lines from 32,768 on
// would be reported with negative numbers, and generated labels would repeat.
extern thread_local constinit std::int64_t LineNumber;
// The number of the next generated label S<n>; 0 at the start, only ever advanced.
extern thread_local constinit std::int64_t LabelCounter;
// The digits of the labels the statements write.
extern thread_local constinit LabelDigits GeneratedLabels;

// The declared names (variables/variable_table.h reads and adds to them).
//
// The run's own table, kept with the run's other state by the driver (ResetState sets it); its
// entries are the variable report.
extern thread_local constinit NameTable* RunNames;
// The table of the thread: the run's own (ResetState sets it), or that of a stretch compiled
// ahead.
extern thread_local constinit NameTable* Names;

// The files.
//
// The assembly file the statements append their lines to.
extern thread_local constinit OutputFile AsmFile;
// Standard output: banner, progress, report and messages.
extern thread_local constinit OutputFile Console;

// The listener of the compile on this thread; null for vornc's own run (common/compile_listener.h).
extern thread_local constinit CompileListener* Listener;

}  // namespace vornc
