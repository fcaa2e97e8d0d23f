#include "asm/expression.h"

#include "asm/line_fields.h"

namespace mcasm {

namespace {

// Far beyond anything 16 bits can hold, and far from overflowing the arithmetic.
constexpr std::int64_t kLargest = 0xFFFFFFFF;

// The value of c as a digit in base (2, 8, 10 or 16), or -1.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// One reading of an expression.
struct Reader {
  std::string_view text;
  const SymbolTable& symbols;
  std::uint32_t here;
  ExpressionValue result;
  std::size_t pos = 0;
  std::string_view undefined;  // the first label that no line defines
  int depth = 0;               // the parentheses open around pos

  // Keeps the first error of the reading; returns false.
  bool Fail(ExpressionError error, std::string_view culprit = {}) {
    if (result.error == ExpressionError::kNone) {
      result.error = error;
      result.culprit = culprit;
    }
    return false;
  }

  [[nodiscard]] bool At(char c) const { return pos < text.size() && text[pos] == c; }

  // Arithmetic that reports a result beyond 64 bits as too large.
  bool Checked(bool overflowed) { return !overflowed || Fail(ExpressionError::kTooLarge, text); }

  // The digits of a number in base at pos; pos is left behind the last digit.
  bool Digits(int base, std::int64_t& value) {
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && DigitValue(text[pos], base) >= 0) {
      value = value * base + DigitValue(text[pos], base);
      if (value > kLargest) {
        while (pos < text.size() && DigitValue(text[pos], base) >= 0) ++pos;
        return Fail(ExpressionError::kTooLarge, text.substr(start, pos - start));
      }
      ++pos;
    }
    return pos != start || Fail(ExpressionError::kUnreadable);
  }

  // A number that begins with a digit: decimal, "0x" and hexadecimal digits, or hexadecimal
  // digits and "H".
  bool Number(std::int64_t& value) {
    if (text[pos] == '0' && pos + 1 < text.size() && (text[pos + 1] | 0x20) == 'x') {
      std::size_t start = pos;
      pos += 2;
      if (!Digits(16, value)) {
        if (result.culprit.empty()) result.culprit = text.substr(start, pos - start);
        return false;
      }
      return true;
    }
    std::size_t end = pos;
    while (end < text.size() && DigitValue(text[end], 16) >= 0) ++end;
    if (end < text.size() && (text[end] | 0x20) == 'h' &&
        (end + 1 == text.size() || !IsLabelChar(text[end + 1]))) {
      if (!Digits(16, value)) return false;
      ++pos;
      return true;
    }
    return Digits(10, value);
  }

  // A character constant: an apostrophe, the character, and optionally a closing apostrophe.
  bool Character(std::int64_t& value) {
    if (pos + 1 >= text.size()) return Fail(ExpressionError::kUnreadable);
    value = static_cast<unsigned char>(text[pos + 1]);
    pos += 2;
    if (At('\'')) ++pos;
    return true;
  }

  // A label, hi(...) or lo(...); a label not defined yet leaves the value unknown.
  bool Label(std::int64_t& value) {
    std::size_t start = pos;
    while (pos < text.size() && IsLabelChar(text[pos])) ++pos;
    std::string_view name = text.substr(start, pos - start);
    if (!IsLabelName(name)) return Fail(ExpressionError::kUnreadable);
    if ((name == "hi" || name == "lo") && At('(')) return ByteOf(name == "hi", value);
    value = 0;
    const Symbol* symbol = symbols.Find(name);
    if (symbol == nullptr) {
      // Reported only once the whole operand has been read: an unreadable operand comes first.
      if (undefined.empty()) undefined = name;
      result.known = false;
      return true;
    }
    if (!symbol->defined) {
      result.known = false;
      if (result.unknown.empty()) result.unknown = name;
    }
    value = symbol->value;
    return true;
  }

  // hi(expression) or lo(expression); pos stands on the opening parenthesis.
  bool ByteOf(bool high, std::int64_t& value) {
    if (!Parenthesised(value)) return false;
    auto word = static_cast<std::uint64_t>(value);
    value = static_cast<std::int64_t>(high ? (word >> 8) & 0xFF : word & 0xFF);
    return true;
  }

  // "(" expression ")"; pos stands on the opening parenthesis.
  bool Parenthesised(std::int64_t& value) {
    if (++depth > kDeepestNesting) return Fail(ExpressionError::kTooDeep);
    ++pos;
    if (!Expression(value)) return false;
    if (!At(')')) return Fail(ExpressionError::kUnreadable);
    ++pos;
    --depth;
    return true;
  }

  // A number, "*", a character constant, a parenthesised expression or a label.
  bool Primary(std::int64_t& value) {
    if (pos >= text.size()) return Fail(ExpressionError::kUnreadable);
    char first = text[pos];
    if (first == '$' || first == '%' || first == '@') {
      std::size_t sign = pos++;
      if (!Digits(first == '$' ? 16 : first == '%' ? 2 : 8, value)) {
        if (result.culprit.empty()) result.culprit = text.substr(sign, pos - sign);
        return false;
      }
      return true;
    }
    if (first >= '0' && first <= '9') return Number(value);
    if (first == '*' || (first == '.' && (pos + 1 == text.size() || !IsLabelChar(text[pos + 1])))) {
      ++pos;
      value = here;
      return true;
    }
    if (first == '<' || first == '>' || first == '~') {
      ++pos;
      if (!Unary(value)) return false;
      auto word = static_cast<std::uint64_t>(value);
      value = first == '<'   ? static_cast<std::int64_t>(word & 0xFF)
              : first == '>' ? static_cast<std::int64_t>((word >> 8) & 0xFF)
                             : static_cast<std::int64_t>(~word & 0xFFFF);
      return true;
    }
    if (first == '\'') return Character(value);
    if (first == '(') return Parenthesised(value);
    return Label(value);
  }

  // The minus signs are counted rather than recursed into, so that any number of them reads.
  bool Unary(std::int64_t& value) {
    std::size_t minus = 0;
    while (At('-')) {
      ++pos;
      ++minus;
    }
    if (!Primary(value)) return false;
    for (; minus > 0; --minus) {
      if (!Checked(__builtin_sub_overflow(std::int64_t{0}, value, &value))) return false;
    }
    return true;
  }

  // Unaries joined by "*" and "/", from the left.
  bool Term(std::int64_t& value) {
    if (!Unary(value)) return false;
    while (At('*') || At('/')) {
      bool multiply = text[pos++] == '*';
      std::int64_t right = 0;
      if (!Unary(right)) return false;
      if (multiply) {
        if (!Checked(__builtin_mul_overflow(value, right, &value))) return false;
      } else if (right == 0) {
        if (result.known) return Fail(ExpressionError::kDivisionByZero);
        value = 0;
      } else {
        if (right == -1 && !Checked(__builtin_sub_overflow(std::int64_t{0}, value, &value)))
          return false;
        if (right != -1) value /= right;
      }
    }
    return true;
  }

  // Terms joined by "+" and "-", from the left.
  bool Sum(std::int64_t& value) {
    if (!Term(value)) return false;
    while (At('+') || At('-')) {
      bool add = text[pos++] == '+';
      std::int64_t right = 0;
      if (!Term(right)) return false;
      bool overflowed = add ? __builtin_add_overflow(value, right, &value)
                            : __builtin_sub_overflow(value, right, &value);
      if (!Checked(overflowed)) return false;
    }
    return true;
  }

  // Sums shifted by "<<" and ">>", from the left; a shift of 32 bits or more leaves nothing.
  bool Shift(std::int64_t& value) {
    if (!Sum(value)) return false;
    while (pos + 1 < text.size() && (text.substr(pos, 2) == "<<" || text.substr(pos, 2) == ">>")) {
      bool left = text[pos] == '<';
      pos += 2;
      std::int64_t right = 0;
      if (!Sum(right)) return false;
      auto bits = static_cast<std::uint64_t>(value) & 0xFFFFFFFF;
      std::uint64_t shifted = right < 0 || right >= 32 ? 0 : left ? bits << right : bits >> right;
      value = static_cast<std::int64_t>(shifted & 0xFFFFFFFF);
    }
    return true;
  }

  // The bitwise operators, each binding more tightly than the next: "&", then "^", then "|"
  // or "!" (or). They work on the value's 32 bits.
  bool Bits(std::int64_t& value, int level) {
    static constexpr std::string_view kOperators[] = {"&", "^", "|!"};
    if (!(level == 0 ? Shift(value) : Bits(value, level - 1))) return false;
    while (pos < text.size() && kOperators[level].find(text[pos]) != std::string_view::npos) {
      ++pos;
      std::int64_t right = 0;
      if (!(level == 0 ? Shift(right) : Bits(right, level - 1))) return false;
      auto a = static_cast<std::uint64_t>(value) & 0xFFFFFFFF;
      auto b = static_cast<std::uint64_t>(right) & 0xFFFFFFFF;
      value = static_cast<std::int64_t>(level == 0 ? a & b : level == 1 ? a ^ b : a | b);
    }
    return true;
  }

  bool Expression(std::int64_t& value) { return Bits(value, 2); }

  // The whole text as one expression: its value, or its first error.
  ExpressionValue Read() {
    std::int64_t value = 0;
    if (Expression(value) && pos != text.size()) Fail(ExpressionError::kUnreadable);
    if (result.error == ExpressionError::kNone && !undefined.empty())
      Fail(ExpressionError::kUndefinedLabel, undefined);
    result.value = value;
    return result;
  }
};

// Whether text is one label name, and its hash as the symbol table takes it.
bool LabelHash(std::string_view text, std::uint32_t& hash) {
  if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return false;
  hash = SymbolTable::kHashStart;
  for (char c : text) {
    if (!IsLabelChar(c)) return false;
    hash = SymbolTable::HashStep(hash, c);
  }
  return true;
}

}  // namespace

// An operand that cannot be read, or holds a number far too large, is reported as such before
// an undefined label in it.
ExpressionValue Evaluate(std::string_view text, const SymbolTable& symbols, std::uint32_t here) {
  // Most operands are one label: looked up at once, its hash taken as its letters are checked.
  if (std::uint32_t hash = 0; text != "." && LabelHash(text, hash)) {
    ExpressionValue result;
    const Symbol* symbol = symbols.Find(text, hash);
    if (symbol == nullptr) {
      result.error = ExpressionError::kUndefinedLabel;
      result.culprit = text;
    } else {
      result.known = symbol->defined;
      if (!result.known) result.unknown = text;
      result.value = symbol->value;
    }
    return result;
  }
  // And many one number, "$" and hexadecimal digits or decimal ones.
  if (!text.empty() && text.size() <= 8) {
    bool hex = text.front() == '$';
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = hex ? 1 : 0; i < text.size(); ++i, ++digits) {
      int digit = DigitValue(text[i], hex ? 16 : 10);
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + digit;
    }
    if (digits > 0 && digits + (hex ? 1 : 0) == text.size()) {
      ExpressionValue result;
      result.value = value;
      return result;
    }
  }
  return Reader{text, symbols, here, {}, 0, {}}.Read();
}

}  // namespace mcasm
