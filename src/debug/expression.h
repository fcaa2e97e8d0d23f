// The expressions of the debugger: what `print`, `set var`, `display` and a breakpoint's
// condition read. An operand is a variable, a register ($a $b $x $sp $pc $cc), the word at an
// address (*ADDR) or a number; an expression is an operand or two compared, in the program's
// relations (count.>.05) or in C's (count > 5).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace debug {

class Engine;
struct Variable;

enum class Register : std::uint8_t { kA, kB, kX, kSp, kPc, kCc };

struct Operand {
  enum class Kind : std::uint8_t { kNumber, kVariable, kRegister, kMemory };
  Kind kind = Kind::kNumber;
  std::int32_t number = 0;             // kNumber
  const Variable* variable = nullptr;  // kVariable
  Register reg = Register::kA;         // kRegister
  std::uint16_t address = 0;           // kMemory
};

enum class Relation : std::uint8_t {
  kNone,
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kLessEqual,
  kGreaterEqual
};

struct Expression {
  Operand left;
  Relation relation = Relation::kNone;
  Operand right;
};

// Reads a number: $hex, 0xhex, or decimal (05 as VORN BASIC writes it), with an optional '-';
// false when text is none.
bool ReadNumber(std::string_view text, std::int32_t& number);

// Parses text against the engine's program; "" or the mistake in one line.
std::string ParseOperand(std::string_view text, const Engine& engine, Operand& operand);
std::string ParseExpression(std::string_view text, const Engine& engine, Expression& expression);

// The value of an operand as the program reads it: a word variable or *ADDR signed, a byte
// variable signed, registers unsigned; byte reads the variable or *ADDR as one byte.
std::int32_t ValueOf(const Operand& operand, const Engine& engine, bool byte, int& width);
// The value of an expression; a comparison is 1 or 0.
std::int32_t ValueOf(const Expression& expression, const Engine& engine, bool byte, int& width);

// Removes blanks at both ends.
std::string_view Trim(std::string_view text);

}  // namespace debug
