#include "vornsim/expression.h"

#include "vornsim/line_fields.h"

namespace vornsim {

namespace {

// Far beyond anything 16 bits can hold, and far from overflowing the sum.
constexpr std::int64_t kLargest = 0xFFFFFFFF;

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value;
}

// Reads the digits of a number in base from text at pos; pos is left behind the last digit.
bool ReadDigits(std::string_view text, std::size_t& pos, int base, ExpressionValue& result, std::int64_t& value) {
  std::size_t start = pos;
  value = 0;
  while (pos < text.size() && DigitValue(text[pos], base) >= 0) {
    value = value * base + DigitValue(text[pos], base);
    if (value > kLargest) {
      while (pos < text.size() && DigitValue(text[pos], base) >= 0) ++pos;
      result.error = ExpressionError::kTooLarge;
      result.culprit = text.substr(start, pos - start);
      return false;
    }
    ++pos;
  }
  if (pos == start) {
    result.error = ExpressionError::kUnreadable;
    return false;
  }
  return true;
}

// Reads one term at pos into value; with no symbols, a label's value is 0.
bool ReadTerm(std::string_view text, std::size_t& pos, const SymbolTable* symbols, ExpressionValue& result,
              std::int64_t& value) {
  if (pos >= text.size()) {
    result.error = ExpressionError::kUnreadable;
    return false;
  }
  char first = text[pos];
  if (first == '$') {
    std::size_t hex = pos + 1;
    if (!ReadDigits(text, hex, 16, result, value)) {
      if (result.culprit.empty()) result.culprit = text.substr(pos, hex - pos);
      return false;
    }
    pos = hex;
    return true;
  }
  if (first >= '0' && first <= '9') return ReadDigits(text, pos, 10, result, value);
  std::size_t start = pos;
  while (pos < text.size() && IsLabelChar(text[pos])) ++pos;
  std::string_view name = text.substr(start, pos - start);
  if (!IsLabelName(name)) {
    result.error = ExpressionError::kUnreadable;
    return false;
  }
  if (symbols == nullptr) {
    value = 0;
    return true;
  }
  const Symbol* symbol = symbols->Find(name);
  if (symbol == nullptr) {
    result.error = ExpressionError::kUndefinedLabel;
    result.culprit = name;
    return false;
  }
  if (!symbol->defined) result.known = false;
  value = symbol->value;
  return true;
}

// Reads the whole expression, looking labels up in symbols when there are symbols.
ExpressionValue Read(std::string_view text, const SymbolTable* symbols) {
  ExpressionValue result;
  std::size_t pos = 0;
  int sign = 1;
  while (true) {
    std::int64_t term = 0;
    if (!ReadTerm(text, pos, symbols, result, term)) return result;
    result.value += sign * term;
    if (pos == text.size()) return result;
    if (text[pos] != '+' && text[pos] != '-') {
      result.error = ExpressionError::kUnreadable;
      return result;
    }
    sign = text[pos] == '+' ? 1 : -1;
    ++pos;
  }
}

}  // namespace

// An operand that cannot be read is reported as such before any label in it is looked up.
ExpressionValue Evaluate(std::string_view text, const SymbolTable& symbols) {
  ExpressionValue form = Read(text, nullptr);
  return form.error != ExpressionError::kNone ? form : Read(text, &symbols);
}

}  // namespace vornsim
