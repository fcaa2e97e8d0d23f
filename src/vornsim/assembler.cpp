#include "vornsim/assembler.h"

#include "vornsim/expression.h"
#include "vornsim/line_fields.h"
#include "vornsim/opcodes.h"
#include "vornsim/symbols.h"

namespace vornsim {

namespace {

// The range a value must lie in to fit its field.
struct Range {
  std::int64_t low;
  std::int64_t high;
  const char* what;
};

constexpr Range kByteRange{-128, 255, "a byte (-128 to 255)"};
constexpr Range kWordRange{-32768, 65535, "a word (-32768 to 65535)"};
constexpr Range kAddressRange{0, 0xFFFF, "an address ($0000 to $FFFF)"};
constexpr Range kServiceRange{0, 255, "a service number ($00 to $FF)"};
constexpr Range kBranchRange{-128, 127, "a branch offset (-128 to 127 bytes)"};

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// The state of one assembly: both passes walk the lines with it.
struct Assembler {
  const std::vector<std::string_view>& lines;
  Image& image;
  AsmError& error;
  SymbolTable symbols;
  std::vector<Mode> modes;  // the addressing mode the first pass chose for each line
  bool second_pass = false;
  std::uint32_t address = kProgramStart;
  int line = 0;  // the line being assembled, counted from 1

  bool Fail(std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
  }

  // Reports an expression's error; returns false when there is one.
  bool Check(const ExpressionValue& value, std::string_view operand) {
    switch (value.error) {
      case ExpressionError::kNone:
        return true;
      case ExpressionError::kUnreadable:
        return Fail("cannot read the operand " + Quoted(operand));
      case ExpressionError::kUndefinedLabel:
        return Fail("undefined label " + Quoted(value.culprit));
      case ExpressionError::kTooLarge:
        return Fail("the number " + Quoted(value.culprit) + " is too large");
    }
    return false;
  }

  // Tests that a known value fits its field.
  bool Fits(const ExpressionValue& value, const Range& range) {
    if (!value.known || (value.value >= range.low && value.value <= range.high)) return true;
    return Fail("the value " + std::to_string(value.value) + " does not fit in " + range.what);
  }

  // Evaluates text and tests that it fits; false after reporting an error about the operand
  // shown, the whole operand field that text is part of.
  bool Operand(std::string_view text, std::string_view shown, const Range& range, ExpressionValue& value) {
    value = Evaluate(text, symbols);
    return Check(value, shown) && Fits(value, range);
  }

  // Puts one byte at the location counter (in the second pass) and advances it.
  bool Put(std::int64_t byte) {
    if (address > 0xFFFF) return Fail("the program does not fit in memory: it runs past $FFFF");
    if (second_pass) {
      image.memory[address] = static_cast<std::uint8_t>(byte & 0xFF);
      image.line_of_address[address] = line;
    }
    ++address;
    return true;
  }

  bool PutWord(std::int64_t word) { return Put((word >> 8) & 0xFF) && Put(word & 0xFF); }

  // A text item of db: apostrophes around it, two apostrophes inside it for one; its bytes
  // are copied as they are. pos starts on the opening apostrophe and ends behind the closing one.
  bool Text(std::string_view operand, std::size_t& pos) {
    ++pos;
    while (true) {
      if (pos >= operand.size()) return Fail("the text is not closed");
      if (operand[pos] == '\'') {
        if (pos + 1 < operand.size() && operand[pos + 1] == '\'') {
          if (!Put('\'')) return false;
          pos += 2;
          continue;
        }
        ++pos;
        return true;
      }
      if (!Put(static_cast<unsigned char>(operand[pos]))) return false;
      ++pos;
    }
  }

  // db and dw: a list of items separated by commas; db items may be texts.
  bool Data(std::string_view operand, bool words) {
    std::size_t pos = 0;
    while (true) {
      if (!words && pos < operand.size() && operand[pos] == '\'') {
        if (!Text(operand, pos)) return false;
      } else {
        std::size_t comma = operand.find(',', pos);
        std::string_view item = operand.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
        ExpressionValue value;
        if (!Operand(item, operand, words ? kWordRange : kByteRange, value)) return false;
        if (!(words ? PutWord(value.value) : Put(value.value))) return false;
        pos += item.size();
      }
      if (pos == operand.size()) return true;
      if (operand[pos] != ',') return Fail("cannot read the operand " + Quoted(operand));
      ++pos;
    }
  }

  // The addressing mode of an operand that is an address: direct for an address below $100
  // that the first pass already knows, extended otherwise, as a real two-pass assembler picks.
  // jsr and jmp have no direct mode on the MC6800.
  Mode AddressMode(Operation operation, const ExpressionValue& value) {
    if (second_pass) return modes[line - 1];
    bool direct = value.known && value.value <= 0xFF && EncodeOpcode(operation, Mode::kDirect) >= 0;
    return direct ? Mode::kDirect : Mode::kExtended;
  }

  // The immediate form: "#" and a value of one or two bytes.
  bool Immediate(Operation operation, std::string_view mnemonic, std::string_view operand) {
    int opcode = EncodeOpcode(operation, Mode::kImmediate);
    if (opcode < 0) return Fail(std::string(mnemonic) + " has no immediate mode");
    bool word = HasWordImmediate(operation);
    ExpressionValue value;
    if (!Operand(operand.substr(1), operand, word ? kWordRange : kByteRange, value)) return false;
    return Put(opcode) && (word ? PutWord(value.value) : Put(value.value));
  }

  // A branch: the offset from the next instruction to the target, in one signed byte.
  bool Branch(Operation operation, std::string_view operand) {
    ExpressionValue value;
    if (!Operand(operand, operand, kAddressRange, value)) return false;
    std::int64_t offset = value.value - static_cast<std::int64_t>(address + 2);
    if (value.known && (offset < kBranchRange.low || offset > kBranchRange.high)) {
      return Fail("the target is " + std::to_string(offset) + " bytes away, beyond " + kBranchRange.what);
    }
    return Put(EncodeOpcode(operation, Mode::kRelative)) && Put(offset);
  }

  // An instruction with an address operand, in the direct or the extended mode.
  bool Addressed(Operation operation, std::string_view operand) {
    ExpressionValue value;
    if (!Operand(operand, operand, kAddressRange, value)) return false;
    Mode mode = AddressMode(operation, value);
    modes[line - 1] = mode;
    if (!Put(EncodeOpcode(operation, mode))) return false;
    return mode == Mode::kDirect ? Put(value.value) : PutWord(value.value);
  }

  // int: swi and the service number.
  bool Service(std::string_view operand) {
    ExpressionValue value;
    if (!Operand(operand, operand, kServiceRange, value)) return false;
    return Put(EncodeOpcode(Operation::kInt, Mode::kService)) && Put(value.value);
  }

  bool Instruction(Operation operation, const LineFields& fields) {
    std::string_view mnemonic = fields.mnemonic;
    if (operation == Operation::kRts) {
      if (fields.has_operand) return Fail(std::string(mnemonic) + " takes no operand");
      return Put(EncodeOpcode(operation, Mode::kInherent));
    }
    if (!fields.has_operand) return Fail(std::string(mnemonic) + " needs an operand");
    std::string_view operand = fields.operand;
    bool immediate = operand.front() == '#';
    switch (operation) {
      case Operation::kInt:
      case Operation::kJsr:
      case Operation::kJmp:
      case Operation::kBra:
      case Operation::kBne:
      case Operation::kBeq:
      case Operation::kBge:
      case Operation::kBle:
        if (immediate) return Fail(std::string(mnemonic) + " has no immediate mode");
        break;
      default:
        if (immediate) return Immediate(operation, mnemonic, operand);
        break;
    }
    if (operation == Operation::kInt) return Service(operand);
    if (EncodeOpcode(operation, Mode::kRelative) >= 0) return Branch(operation, operand);
    return Addressed(operation, operand);
  }

  // Defines the line's label at the location counter (first pass).
  bool Label(std::string_view label) {
    if (label.empty() || second_pass) return true;
    if (!IsLabelName(label)) return Fail(Quoted(label) + " is not a valid label name");
    Symbol* symbol = symbols.Find(label);
    if (symbol->defined) {
      return Fail("the label " + Quoted(label) + " is defined twice (first at line " + std::to_string(symbol->line) +
                  ")");
    }
    if (address > 0xFFFF) return Fail("the program does not fit in memory: it runs past $FFFF");
    symbol->defined = true;
    symbol->value = static_cast<std::uint16_t>(address);
    symbol->line = line;
    return true;
  }

  // Assembles one line; sets ended at the end directive.
  bool Line(std::string_view text, bool& ended) {
    LineFields fields;
    if (const char* problem = ReadLineFields(text, fields)) return Fail(problem);
    if (!Label(fields.label)) return false;
    std::string_view mnemonic = fields.mnemonic;
    if (mnemonic.empty()) return true;
    if (mnemonic == "end") {
      if (fields.has_operand) return Fail("end takes no operand");
      ended = true;
      return true;
    }
    if (mnemonic == "db" || mnemonic == "dw") {
      if (!fields.has_operand) return Fail(std::string(mnemonic) + " needs an operand");
      return Data(fields.operand, mnemonic == "dw");
    }
    Operation operation = OperationOfMnemonic(mnemonic);
    if (operation == Operation::kNone) return Fail("unknown mnemonic " + Quoted(mnemonic));
    if (second_pass && address <= 0xFFFF) image.instruction_start[address] = true;
    return Instruction(operation, fields);
  }

  // Runs one pass over the lines up to the end directive.
  bool Pass() {
    address = kProgramStart;
    bool ended = false;
    for (line = 1; line <= static_cast<int>(lines.size()) && !ended; ++line) {
      if (!Line(lines[line - 1], ended)) return false;
    }
    if (ended) return true;
    line = static_cast<int>(lines.size());
    return Fail("the program has no end directive (was its compile cut short?)");
  }

  // Enters every label that a line up to the end directive defines, so that the first pass
  // can tell a forward reference from an undefined label.
  void DeclareLabels() {
    for (std::string_view text : lines) {
      LineFields fields;
      if (ReadLineFields(text, fields) != nullptr) continue;
      if (IsLabelName(fields.label)) symbols.Declare(fields.label);
      if (fields.mnemonic == "end") break;
    }
    symbols.Seal();
  }
};

}  // namespace

bool Assemble(const std::vector<std::string_view>& lines, Image& image, AsmError& error) {
  Assembler assembler{lines, image, error, {}, std::vector<Mode>(lines.size(), Mode::kExtended)};
  assembler.DeclareLabels();
  if (!assembler.Pass()) return false;
  assembler.second_pass = true;
  if (!assembler.Pass()) return false;
  image.start = kProgramStart;
  image.end = assembler.address;
  return true;
}

}  // namespace vornsim
