// Operand expressions: numbers, characters, labels and the current address, with + - * /,
// the bitwise operators and shifts, a leading minus, parentheses and the high and low byte of
// a word.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/symbols.h"

namespace mcasm {

enum class ExpressionError : std::uint8_t {
  kNone,
  kUnreadable,      // not an expression
  kUndefinedLabel,  // a label that no line defines
  kTooLarge,        // a number, or a value on the way, far beyond 16 bits
  kDivisionByZero,  // a known divisor of zero
  kTooDeep,         // parentheses nested more than kDeepestNesting deep
};

// The deepest that parentheses may nest in an expression: far more than any program needs,
// and a bound on the reader's recursion, which an operand of a million "(" would otherwise
// take past the end of the stack.
constexpr int kDeepestNesting = 64;

struct ExpressionValue {
  ExpressionError error = ExpressionError::kNone;
  std::int64_t value = 0;
  // False when a label in it is not defined yet, as for a forward reference in the first pass;
  // value then holds no meaning.
  bool known = true;
  std::string_view culprit;  // the label or number that the error is about
  std::string_view unknown;  // the first label in it that is not defined yet
};

// Evaluates text, where here is the address that "*" (or "." alone) stands for:
//   expression = or                      or = xor { ("|" | "!") xor }
//   xor = and { "^" and }                and = shift { "&" shift }
//   shift = sum { ("<<" | ">>") sum }    sum = term { ("+" | "-") term }
//   term = unary { ("*" | "/") unary }
//   unary = "-" unary | "<" unary | ">" unary | "~" unary | primary
//   primary = number | "*" | "." | label | "'" char ["'"] | "(" expression ")"
//           | "hi(" expression ")" | "lo(" expression ")"
// A number is decimal (leading zeros allowed and meaningless: 010 is ten), "$" or "0x" and
// hexadecimal digits, hexadecimal digits and "H" (1FH; it begins with a digit), "%" and
// binary digits, or "@" and octal digits. "/" divides towards zero. lo and "<" give bits 7-0,
// hi and ">" bits 15-8 of their value, "~" the 16-bit complement. The bitwise operators and
// the shifts work on 32 bits. No blank may stand inside an expression. Parentheses (hi and lo's
// among them) nest at most kDeepestNesting deep; leading minus signs may come in any number.
ExpressionValue Evaluate(std::string_view text, const SymbolTable& symbols, std::uint32_t here);

}  // namespace mcasm
