// The three forms of an assembly line, written through a statement's writer of AsmFile. Every
// line ends with CR LF; fields are separated by one TAB.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/read_steps.h"
#include "common/compile_listener.h"
#include "common/label_digits.h"
#include "common/line_piece.h"
#include "common/line_writer.h"
#include "common/short_text.h"
#include "common/state.h"

namespace vornc {

// Writes the digits of a generated label number: the label writer's one report to the listener.
inline void PutLabelNumber(LineWriter& out, std::int64_t number) {
  const LinePiece digits = GeneratedLabels.Of(number);
  if (Listener != nullptr) [[unlikely]]
    Listener->notes.NoteLabel(out.Offset(), number, digits.size());
  out << digits;
}

// Writes a code line without an operand: TAB, mnemonic.
inline void EmitCode(LineWriter& out, ShortText mnemonic) {
  out << '\t' << mnemonic;
  out.EndLine();
}

// Writes a code line: TAB, mnemonic, TAB, operand.
inline void EmitCode(LineWriter& out, ShortText mnemonic, ShortText operand) {
  out << '\t' << mnemonic << '\t' << operand;
  out.EndLine();
}

// Writes a code line whose operand is a piece of the line: TAB, mnemonic, TAB, operand.
inline void EmitCode(LineWriter& out, ShortText mnemonic, LinePiece operand) {
  out << '\t' << mnemonic << '\t' << operand;
  out.EndLine();
}

// Writes a code line whose operand is prefix + a label number, as "\tbra\tS3" or "\tldx\t#S4".
inline void EmitCode(LineWriter& out, ShortText mnemonic, ShortText prefix, std::int64_t number) {
  out << '\t' << mnemonic << '\t' << prefix;
  PutLabelNumber(out, number);
  out.EndLine();
}

// Writes a load by the literal rule: "#" + operand for a literal, the operand itself for a name.
inline void EmitLoad(LineWriter& out, ShortText mnemonic, LinePiece operand) {
  out << '\t' << mnemonic << (IsLiteral(operand) ? ShortText("\t#") : ShortText("\t")) << operand;
  out.EndLine();
}

// Writes the label line of a generated label: "S" + number.
inline void EmitGeneratedLabel(LineWriter& out, std::int64_t number) {
  out << 'S';
  PutLabelNumber(out, number);
  out.EndLine();
}

// Writes a data line: name (may be empty), TAB, directive, TAB, value.
inline void EmitData(LineWriter& out, LinePiece name, ShortText directive, ShortText value) {
  out << name << '\t' << directive << '\t' << value;
  out.EndLine();
}

// Writes a jump to a user label: TAB, mnemonic, TAB, "L" + label.
inline void EmitJumpToLabel(LineWriter& out, ShortText mnemonic, LinePiece label) {
  out << '\t' << mnemonic << "\tL" << label;
  out.EndLine();
}

// Writes a whole line as it stands.
inline void EmitLine(LineWriter& out, std::string_view line_text) {
  out << line_text;
  out.EndLine();
}

}  // namespace vornc
