// The three forms of an assembly line, written to AsmFile. Every line ends with CR LF;
// fields are separated by one TAB.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/state.h"

namespace vornc {

// Writes a code line without an operand: TAB, mnemonic.
inline void EmitCode(std::string_view mnemonic) {
  AsmFile.Put('\t');
  AsmFile.Put(mnemonic);
  AsmFile.EndLine();
}

// Writes a code line: TAB, mnemonic, TAB, operand.
inline void EmitCode(std::string_view mnemonic, std::string_view operand) {
  AsmFile.Put('\t');
  AsmFile.Put(mnemonic);
  AsmFile.Put('\t');
  AsmFile.Put(operand);
  AsmFile.EndLine();
}

// Writes a code line whose operand is prefix + a label number, as "\tbra\tS3" or "\tldx\t#S4".
inline void EmitCode(std::string_view mnemonic, std::string_view prefix, std::int64_t number) {
  AsmFile.Put('\t');
  AsmFile.Put(mnemonic);
  AsmFile.Put('\t');
  AsmFile.Put(prefix);
  AsmFile.PutNumber(number);
  AsmFile.EndLine();
}

// Whether an operand is a literal: one that begins with the digit 0.
inline bool IsLiteral(std::string_view operand) { return !operand.empty() && operand.front() == '0'; }

// Writes a load by the literal rule: "#" + operand for a literal, the operand itself for a name.
inline void EmitLoad(std::string_view mnemonic, std::string_view operand) {
  AsmFile.Put('\t');
  AsmFile.Put(mnemonic);
  AsmFile.Put(IsLiteral(operand) ? std::string_view("\t#") : std::string_view("\t"));
  AsmFile.Put(operand);
  AsmFile.EndLine();
}

// Writes the label line of a generated label: "S" + number.
inline void EmitGeneratedLabel(std::int64_t number) {
  AsmFile.Put('S');
  AsmFile.PutNumber(number);
  AsmFile.EndLine();
}

// Writes a data line: name (may be empty), TAB, directive, TAB, value.
inline void EmitData(std::string_view name, std::string_view directive, std::string_view value) {
  AsmFile.Put(name);
  AsmFile.Put('\t');
  AsmFile.Put(directive);
  AsmFile.Put('\t');
  AsmFile.Put(value);
  AsmFile.EndLine();
}

// Writes a whole line as it stands.
inline void EmitLine(std::string_view line) {
  AsmFile.Put(line);
  AsmFile.EndLine();
}

}  // namespace vornc
