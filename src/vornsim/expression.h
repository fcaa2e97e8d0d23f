// Operand expressions: sums and differences of numbers and labels.
#pragma once

#include <cstdint>
#include <string_view>

#include "vornsim/symbols.h"

namespace vornsim {

enum class ExpressionError : std::uint8_t {
  kNone,
  kUnreadable,      // not a sum or difference of numbers and labels
  kUndefinedLabel,  // a label that no line defines
  kTooLarge,        // a number far beyond 16 bits
};

struct ExpressionValue {
  ExpressionError error = ExpressionError::kNone;
  std::int64_t value = 0;
  // False when a label in it is not defined yet, as for a forward reference in the first pass;
  // value then holds no meaning.
  bool known = true;
  std::string_view culprit;  // the label or number that the error is about
};

// Evaluates text: term { ("+" | "-") term }, where a term is a decimal number (leading zeros
// allowed and meaningless: 010 is ten), "$" and hexadecimal digits, or a label name.
ExpressionValue Evaluate(std::string_view text, const SymbolTable& symbols);

}  // namespace vornsim
