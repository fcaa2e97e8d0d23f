// The three forms of an assembly line, written to AsmFile. Every line ends with CR LF;
// fields are separated by one TAB.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/label_digits.h"
#include "common/line_piece.h"
#include "common/line_writer.h"
#include "common/short_text.h"
#include "common/state.h"

namespace vornc {

// Writes a code line without an operand: TAB, mnemonic.
inline void EmitCode(ShortText mnemonic) {
  LineWriter line(AsmFile);
  line << '\t' << mnemonic;
  line.End();
}

// Writes a code line: TAB, mnemonic, TAB, operand.
inline void EmitCode(ShortText mnemonic, ShortText operand) {
  LineWriter line(AsmFile);
  line << '\t' << mnemonic << '\t' << operand;
  line.End();
}

// Writes a code line whose operand is a piece of the line: TAB, mnemonic, TAB, operand.
inline void EmitCode(ShortText mnemonic, LinePiece operand) {
  LineWriter line(AsmFile);
  line << '\t' << mnemonic << '\t' << operand;
  line.End();
}

// Writes a code line whose operand is prefix + a label number, as "\tbra\tS3" or "\tldx\t#S4".
inline void EmitCode(ShortText mnemonic, ShortText prefix, std::int64_t number) {
  LineWriter line(AsmFile);
  line << '\t' << mnemonic << '\t' << prefix << GeneratedLabels.Of(number);
  line.End();
}

// Whether an operand is a literal: one that begins with the digit 0.
inline bool IsLiteral(std::string_view operand) { return !operand.empty() && operand.front() == '0'; }

// Writes a load by the literal rule: "#" + operand for a literal, the operand itself for a name.
inline void EmitLoad(ShortText mnemonic, LinePiece operand) {
  LineWriter line(AsmFile);
  line << '\t' << mnemonic << (IsLiteral(operand) ? ShortText("\t#") : ShortText("\t")) << operand;
  line.End();
}

// Writes the label line of a generated label: "S" + number.
inline void EmitGeneratedLabel(std::int64_t number) {
  LineWriter line(AsmFile);
  line << 'S' << GeneratedLabels.Of(number);
  line.End();
}

// Writes a data line: name (may be empty), TAB, directive, TAB, value.
inline void EmitData(LinePiece name, ShortText directive, ShortText value) {
  LineWriter line(AsmFile);
  line << name << '\t' << directive << '\t' << value;
  line.End();
}

// Writes a whole line as it stands.
inline void EmitLine(std::string_view line_text) {
  LineWriter line(AsmFile);
  line << line_text;
  line.End();
}

}  // namespace vornc
