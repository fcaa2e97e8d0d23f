// The VORN BASIC compile in memory: a source opened as vornc's tools read one, and compiled by
// vornc's own code on the calling thread into a CompiledProgram.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basic_compile/compiled_program.h"

namespace basic_compile {

// A source opened for a compile in memory; fd is -1 and problem says why (as strerror does)
// when it cannot be read.
struct OpenedSource {
  int fd = -1;
  std::uint64_t size = 0;
  std::string problem;
};

// Opens the source named name; "-" is standard input. A source that is no regular file (a
// pipe, a terminal) is read first into a memory file, so that its lines can be read again. The
// caller closes fd.
OpenedSource OpenSource(std::string_view name);

// A memory file holding everything fd gives, from its start; -1 with errno on failure.
int RegularCopyOf(int fd);

struct CompileResult {
  bool readable = true;
  std::string problem;  // why the source cannot be read
  std::int64_t stop_line =
      0;  // the line at which vornc stops for an undefined variable; 0 for none
};

// Compiles the source named name with vornc's own code, in process, into program. When vornc
// would stop for an undefined variable, stop_line says where (and program holds the whole
// compile as if the names were declared).
CompileResult CompileBasicFile(std::string_view name, CompiledProgram& program);

}  // namespace basic_compile
