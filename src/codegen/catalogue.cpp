#include "codegen/catalogue.h"

namespace vornc {

const StatementEntry& EntryOf(StatementKind kind) {
  for (const StatementEntry& entry : kStatements) {
    if (entry.kind == kind) return entry;
  }
  return kOtherWord;
}

// The same look-ups as the emit steps make, in their order: the target of let and let.b, then
// each operand that is no literal; the operand of print unless it is a text, of print.b always.
LookUps LookUpsOf(StatementKind kind, const StatementParts& parts) {
  LookUps found;
  const auto look_up = [&](LinePiece name) { found.names[static_cast<std::size_t>(found.count++)] = name; };
  const auto unless_literal = [&](LinePiece operand) {
    if (!IsLiteral(operand)) look_up(operand);
  };
  switch (kind) {
    case StatementKind::kLet:
      look_up(parts.name);
      unless_literal(parts.operand);
      if (parts.operator_char != ';') unless_literal(parts.second);
      break;
    case StatementKind::kLetByte:
      look_up(parts.name);
      unless_literal(parts.operand);
      break;
    case StatementKind::kPrint:
      if (parts.operand.front() != '"') look_up(parts.operand);
      break;
    case StatementKind::kPrintByte:
      look_up(parts.operand);
      break;
    default:
      break;
  }
  return found;
}

}  // namespace vornc
