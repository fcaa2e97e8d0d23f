// A program as vornc writes it, line by line, for the optimizer: each line's fields, its BASIC
// line, and what the whole program holds (its variables, texts and labels).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornopt {

enum class LineKind : std::uint8_t {
  kComment,  // a "*" line, kept where it stands (an annotated program's "* N: text" lines)
  kLabel,    // a label alone: "Lloop " for a BASIC label, "S3" for a generated one
  kCode,     // TAB mnemonic [TAB operand]
  kData,     // [name] TAB db|dw TAB values
  kEquate,   // name TAB equ TAB value (the variables the optimizer moved to the direct page)
  kOrigin,   // TAB org TAB address
  kEnd,      // TAB end
};

struct Line {
  LineKind kind = LineKind::kCode;
  std::string label;     // the label of a label, data or equ line (without a label line's blank)
  std::string mnemonic;  // lower case for code; db or dw for data
  std::string operand;
  std::string text;      // a comment's or a label line's text as it stands
  std::int64_t source = 0;  // the BASIC line it belongs to; 0 for none (the frame)
  int input_line = 0;       // its line in the input, counted from 1; 0 for a line made here
  bool frame = false;       // a line of the prologue or the library block
};

// Whether line is an instruction with this mnemonic (and operand, when one is given).
bool IsCode(const Line& line, std::string_view mnemonic);
bool IsCode(const Line& line, std::string_view mnemonic, std::string_view operand);

// A code line, a label line and a data line, as vornc lays them out.
Line Code(std::string_view mnemonic, std::string_view operand = {});
Line Label(std::string_view name);

// The line's text in vornc's layout, without the line end.
std::string TextOf(const Line& line);

// Why a program cannot be optimized, and where.
struct Refusal {
  int input_line = 0;  // 0 for the program as a whole
  std::string reason;
};

// The lines of a program that vornc wrote. source_lines, when not empty, gives the BASIC line
// of each input line (as vornsim and vornasm know it for a program they compiled); a
// "* N: ..." comment line (vorncheck --annotate) sets it for the lines after it. Returns false,
// with refusal set, for a line vornc never writes.
bool ReadProgram(const std::vector<std::string_view>& input, const std::vector<std::int64_t>& source_lines,
                 std::vector<Line>& lines, Refusal& refusal);

// The cycles one pass through lines takes when no branch is taken, as --report counts them: a
// call of a library routine with the routine's own cycles, a name of the program as an
// extended address (before its variables move to the direct page).
int CyclesOf(std::span<const Line> lines);

}  // namespace vornopt
