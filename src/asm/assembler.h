// The two-pass assembler: MC6800 assembly text, in one or more files, into one memory image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/image.h"
#include "asm/instruction_set.h"
#include "asm/symbols.h"

namespace mcasm {

// One file of a program: its name, for messages, and its lines.
struct SourceFile {
  std::string name;
  std::vector<std::string_view> lines;
  // Read only where an include directive names it (by IncludedPath), or where a macro's use
  // stands, not in turn; an include may name any of the files.
  bool included = false;
  // For the lines of a macro's use (asm/macros.h): the file (counted from 0) and the line
  // (from 1) of the use; -1 for any other file.
  int use_file = -1;
  int use_line = 0;
};

// The file that "include OPERAND" in the file including names: OPERAND without its double
// quotes, in the folder of including unless it begins with "/".
std::string IncludedPath(std::string_view including, std::string_view operand);

// Whether text may hold an include directive: it holds the word in some mix of case.
bool MayInclude(std::string_view text);

// What went wrong in an assembly, in which file (counted from 0) and on which line (from 1;
// 0 when the error concerns no line).
struct AsmError {
  int file = 0;
  int line = 0;
  std::string message;
  // The file has no end directive, which is said before the errors it causes (the library
  // block's labels of a compile cut short): a report sorted by line puts it first.
  bool cut_short = false;
};

// What a line turned into, for the listing, the symbol map and the export.
enum class LineKind : std::uint8_t {
  kNothing,      // empty, a comment, or a label alone
  kInstruction,  // bytes at address, with cycles and the mode chosen
  kData,         // bytes at address from db, dw, fcb, fdb or fcc
  kReserve,      // rmb, ds: size bytes skipped at address
  kEqu,          // value is what equ gave the label
  kOrg,          // value is the new location counter
  kEnd,          // the file's end; value is the start address when it names one
  kSkipped,      // in a block of conditional assembly that is left out
  kUnread,       // after the file's end, or not assembled because of an earlier error
  kFailed,       // the line has an error
};

struct LineInfo {
  LineKind kind = LineKind::kUnread;
  Mode mode = Mode::kInherent;  // for an instruction
  bool service = false;         // for an instruction: int, swi and its service byte
  bool has_value = false;       // for kEnd: a start address was given
  std::uint8_t cycles = 0;
  std::uint32_t address = 0;  // the location counter when the line began
  std::uint32_t size = 0;     // the bytes it put or reserved
  std::uint32_t value = 0;
};

// A name that the command line gives a value (vornasm -D NAME=VALUE), as if by equ above the
// program's first line; the symbol's file is -1.
struct Definition {
  std::string_view name;
  std::uint16_t value = 0;
};

struct AssemblyOptions {
  int max_errors = 1;  // the assembly stops at this many errors
  std::vector<Definition> definitions;
  bool keep_lines = false;  // fill Assembly::lines
  // Note the line and file of each byte in the image; without them an error about a byte
  // that another line wrote cannot name that line (it says "an earlier line").
  bool record_sources = true;
  std::optional<std::uint16_t> start;  // the start address when no end directive names one
};

struct Assembly {
  SymbolTable symbols;
  std::vector<AsmError> errors;
  std::vector<AsmError> warnings;            // what assembled but may not mean what it says
  std::vector<std::vector<LineInfo>> lines;  // per file and line, when kept
  bool start_given = false;                  // an end directive named the start address
  int start_file = 0;                        // and where it did
  int start_line = 0;
};

// Assembles the files in turn into image, which must be fresh, in two passes; the location
// counter starts at kDefaultOrigin and carries from one file to the next. Returns true when
// there is no error; otherwise assembly.errors holds them, in the order found.
bool Assemble(const std::vector<SourceFile>& files, const AssemblyOptions& options, Image& image,
              Assembly& assembly);

// Assembles the lines of one program into image and stops at the first error, which it
// returns in error (file 0).
bool Assemble(const std::vector<std::string_view>& lines, Image& image, AsmError& error);

}  // namespace mcasm
