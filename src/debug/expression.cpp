/*
 * Turns the text of a debugger expression into an Expression, one operand or two joined by a
 * relation, and computes its value from the engine's present memory and registers. ParseExpression
 * splits the text at the relation and hands each side to ParseOperand, which settles whether it is
 * a number, register, variable or memory address. Parsing reads no program state, while ValueOf
 * fetches it anew at each call, so one parsed condition can be tested at many stops. The parsers
 * return an empty string on success and the message for the user otherwise. A variable operand
 * keeps the pointer FindVariable gave, so that Variable must outlive the Expression.
 */
#include "debug/expression.h"

#include <array>
#include <cctype>

#include "debug/engine.h"

namespace debug {

std::string_view Trim(std::string_view text) {
  // isspace is undefined for negative values, which a plain char may hold for bytes above 127,
  // hence the cast. The result still points into the caller's text.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

namespace {

// Reads the whole text as digits of the base; one foreign character fails it, and value may then
// hold a partial result. The limit of 10 digits, leading zeros included, keeps the sum below 2^40
// even in hex, so it can't overflow.
bool ReadDigits(std::string_view digits, int base, std::int64_t& value) {
  if (digits.empty() || digits.size() > 10) return false;
  value = 0;
  for (char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    if (digit >= base) return false;
    value = value * base + digit;
  }
  return true;
}

struct RegisterName {
  std::string_view name;
  Register reg;
};
// Names stand without the $ and match in lower case only. ParseOperand tries them before hex
// numbers, so $a is the register, while $0a, $A and 0xa are the number 10.
constexpr std::array<RegisterName, 6> kRegisters{{{"a", Register::kA},
                                                  {"b", Register::kB},
                                                  {"x", Register::kX},
                                                  {"sp", Register::kSp},
                                                  {"pc", Register::kPc},
                                                  {"cc", Register::kCc}}};

struct RelationWord {
  std::string_view text;
  Relation relation;
};
// The program's relations first (longest first at a place), then C's.
constexpr std::array<RelationWord, 6> kProgramRelations{{{".<>.", Relation::kNotEqual},
                                                         {".<=.", Relation::kLessEqual},
                                                         {".>=.", Relation::kGreaterEqual},
                                                         {".=.", Relation::kEqual},
                                                         {".<.", Relation::kLess},
                                                         {".>.", Relation::kGreater}}};
// The two-character relations must come before < and >: otherwise "count<=5" would split at "<"
// and leave "=5" as the right operand.
constexpr std::array<RelationWord, 6> kCRelations{{{"==", Relation::kEqual},
                                                   {"!=", Relation::kNotEqual},
                                                   {"<=", Relation::kLessEqual},
                                                   {">=", Relation::kGreaterEqual},
                                                   {"<", Relation::kLess},
                                                   {">", Relation::kGreater}}};

// Finds the leftmost relation; where several fit at one position, the order of words decides.
// "count.>.05" gives at 5 and size 3, so the operands are "count" and "05". The outputs stay
// untouched when nothing is found.
template <std::size_t N>
bool FindRelation(std::string_view text, const std::array<RelationWord, N>& words, std::size_t& at,
                  std::size_t& size, Relation& relation) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (const RelationWord& word : words) {
      if (text.substr(i, word.text.size()) == word.text) {
        at = i;
        size = word.text.size();
        relation = word.relation;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// The sign comes before any prefix, so "-$10" is -16, and no space may follow it. number is
// written only on success.
bool ReadNumber(std::string_view text, std::int32_t& number) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  bool ok = false;
  if (text.starts_with("$")) {
    ok = ReadDigits(text.substr(1), 16, value);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    ok = ReadDigits(text.substr(2), 16, value);
  } else {
    ok = ReadDigits(text, 10, value);
  }
  // The limit applies to the magnitude before the sign, which gives the range -65535 to 65535.
  if (!ok || value > 0xFFFF) return false;
  number = static_cast<std::int32_t>(negative ? -value : value);
  return true;
}

// The order of the attempts decides what an ambiguous text means: *ADDR, register, variable named
// by digits, number, then any other variable name. operand is filled in only on success.
std::string ParseOperand(std::string_view text, const Engine& engine, Operand& operand) {
  text = Trim(text);
  if (text.empty()) return "an expression is missing";
  if (text.front() == '*') {
    std::int32_t address = 0;
    std::string_view rest = Trim(text.substr(1));
    // Here a number wins over a variable of the same name, so *7 is address 7. A variable after
    // the star stands for its own address, not for the address stored in it.
    if (!ReadNumber(rest, address) || address < 0) {
      const Variable* variable = engine.FindVariable(rest);
      if (variable == nullptr)
        return "*ADDR needs an address from $0000 to $FFFF, not \"" + std::string(rest) + "\"";
      address = variable->address;
    }
    operand.kind = Operand::Kind::kMemory;
    operand.address = static_cast<std::uint16_t>(address);
    return "";
  }
  if (text.front() == '$') {
    for (const RegisterName& name : kRegisters) {
      if (text.substr(1) == name.name) {
        operand.kind = Operand::Kind::kRegister;
        operand.reg = name.reg;
        return "";
      }
    }
  }
  const bool digits_only = text.find_first_not_of("0123456789") == std::string_view::npos;
  // A name of digits is a variable when one is declared so, unless it begins with 0, which
  // makes it a literal in VORN BASIC.
  if (digits_only && text.front() != '0') {
    if (const Variable* variable = engine.FindVariable(text); variable != nullptr) {
      operand.kind = Operand::Kind::kVariable;
      operand.variable = variable;
      return "";
    }
  }
  if (std::int32_t number = 0; ReadNumber(text, number)) {
    operand.kind = Operand::Kind::kNumber;
    operand.number = number;
    return "";
  }
  // Text that looks like a number but didn't read as one gets a fitting message instead of a
  // variable lookup: "$foo" has letters beyond hex and is reported as a register, "$12345" as out
  // of range.
  if (text.front() == '$' || text.front() == '-' || digits_only || text.starts_with("0x")) {
    if (text.front() == '$' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string_view::npos) {
      return "no register " + std::string(text) + " (the registers are $a $b $x $sp $pc $cc)";
    }
    return "a number from -65535 to 65535 is needed, not \"" + std::string(text) + "\"";
  }
  const Variable* variable = engine.FindVariable(text);
  if (variable == nullptr) {
    std::string message = "no variable \"" + std::string(text) + "\"";
    if (const std::string near = engine.NearestName(text); !near.empty())
      message += " (did you mean \"" + near + "\"?)";
    return message;
  }
  operand.kind = Operand::Kind::kVariable;
  operand.variable = variable;
  return "";
}

// Splits at one relation; whatever follows it, a second relation included, goes to the right
// operand. On an error, expression may be partly filled and must not be evaluated.
std::string ParseExpression(std::string_view text, const Engine& engine, Expression& expression) {
  text = Trim(text);
  std::size_t at = 0;
  std::size_t size = 0;
  Relation relation = Relation::kNone;
  // The program's relations must be sought through the whole text first, because they contain C's:
  // "count.<=.05" would otherwise split at "<=" and leave the dots in the operands.
  if (FindRelation(text, kProgramRelations, at, size, relation) ||
      FindRelation(text, kCRelations, at, size, relation)) {
    expression.relation = relation;
    if (std::string wrong = ParseOperand(text.substr(0, at), engine, expression.left);
        !wrong.empty())
      return wrong;
    return ParseOperand(text.substr(at + size), engine, expression.right);
  }
  // A lone '=' is an assignment in C and in the program's let: say how to compare instead.
  if (text.find('=') != std::string_view::npos) {
    std::string message(1, '"');
    message += text;
    message += "\" compares nothing: write == or .=. to compare";
    message += " (set var VAR=VALUE sets a variable)";
    return message;
  }
  // Without a relation only left is set; right keeps what it held, and ValueOf doesn't read it.
  expression.relation = Relation::kNone;
  return ParseOperand(text, engine, expression.left);
}

std::int32_t ValueOf(const Operand& operand, const Engine& engine, bool byte, int& width) {
  // Words lie high byte first and are read as signed: bytes FF FE give -2. The cast of the address
  // makes a word at $FFFF take its second byte from $0000.
  const auto word_at = [&](std::uint16_t address) {
    return static_cast<std::int16_t>(engine.ReadByte(address) << 8 |
                                     engine.ReadByte(static_cast<std::uint16_t>(address + 1)));
  };
  const auto byte_at = [&](std::uint16_t address) {
    return static_cast<std::int8_t>(engine.ReadByte(address));
  };
  switch (operand.kind) {
    case Operand::Kind::kNumber:
      // A number counts as a byte if it fits one, signed or unsigned: 200 and -128 have width 1,
      // 256 and -129 width 2.
      width = operand.number >= -128 && operand.number <= 255 ? 1 : 2;
      return operand.number;
    case Operand::Kind::kVariable:
      // byte can narrow a word but never widens a byte variable. It takes the byte at the
      // variable's address, which is the high one of a word: $0105 reads as 1.
      width = byte ? 1 : operand.variable->width;
      return width == 1 ? byte_at(operand.variable->address) : word_at(operand.variable->address);
    case Operand::Kind::kMemory:
      width = byte ? 1 : 2;
      return width == 1 ? byte_at(operand.address) : word_at(operand.address);
    case Operand::Kind::kRegister: {
      // byte has no effect on registers, and their values get none of the sign casts that memory
      // gets above.
      const mc6800::Cpu& cpu = engine.Cpu();
      width = 1;
      switch (operand.reg) {
        case Register::kA:
          return cpu.a;
        case Register::kB:
          return cpu.b;
        case Register::kCc:
          return cpu.cc;
        case Register::kX:
          width = 2;
          return cpu.x;
        case Register::kSp:
          width = 2;
          return cpu.sp;
        case Register::kPc:
          width = 2;
          return cpu.pc;
      }
      return 0;
    }
  }
  return 0;
}

// A comparison yields 1 or 0, and byte applies to both sides. The sides are compared as 32-bit
// signed numbers, so a word variable holding $FFFF equals -1, not 65535.
std::int32_t ValueOf(const Expression& expression, const Engine& engine, bool byte, int& width) {
  const std::int32_t left = ValueOf(expression.left, engine, byte, width);
  if (expression.relation == Relation::kNone) return left;
  int right_width = 0;
  const std::int32_t right = ValueOf(expression.right, engine, byte, right_width);
  // Replaces the left operand's width, since the result is now a truth value.
  width = 1;
  switch (expression.relation) {
    case Relation::kNone:
      return left;
    case Relation::kEqual:
      return left == right;
    case Relation::kNotEqual:
      return left != right;
    case Relation::kLess:
      return left < right;
    case Relation::kGreater:
      return left > right;
    case Relation::kLessEqual:
      return left <= right;
    case Relation::kGreaterEqual:
      return left >= right;
  }
  return 0;
}

}  // namespace debug
