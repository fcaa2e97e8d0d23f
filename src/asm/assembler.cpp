#include "asm/assembler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "asm/expression.h"
#include "asm/line_fields.h"
#include "asm/macros.h"
#include "asm/words.h"

namespace mcasm {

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
constexpr Range kDirectRange{0, 0xFF, "a direct address ($00 to $FF)"};
constexpr Range kOffsetRange{0, 0xFF, "an index offset (0 to 255)"};
constexpr Range kServiceRange{0, 255, "a service number ($00 to $FF)"};
constexpr Range kBranchRange{-128, 127, "a branch offset (-128 to 127 bytes)"};
constexpr Range kCountRange{0, 0x10000, "a count of bytes (0 to 65536)"};

constexpr std::uint8_t kSwi = 0x3F;
constexpr int kDeepestInclude = 16;  // a file that includes itself stops here
constexpr std::uint8_t kSwiCycles = 12;
constexpr const char* kTooBig = "the program does not fit in memory: it runs past $FFFF";

// The text between double quotes, as the messages show a piece of the source.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// A 16-bit value as "$" and four hexadecimal digits.
std::string Hex4(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

// A line as read once before the passes: its fields as offsets into the line, what its
// mnemonic names, and what the first pass found out about it.
struct ParsedLine {
  // Where the fields stand in the line. A line of 65536 characters or more keeps none of them
  // (long is set) and is read again where its fields are needed.
  std::uint16_t label_size = 0;  // the label is the line's first label_size characters
  std::uint16_t mnemonic_at = 0;
  std::uint16_t mnemonic_size = 0;
  std::uint16_t operand_at = 0;
  // The operand's size; for a line that the first pass settled (it knew every value of the
  // instruction or data line) the number of its bytes instead, kept from there: what the
  // second pass would assemble.
  std::uint16_t operand_size = 0;
  LayoutProblem problem = LayoutProblem::kNone;
  std::uint8_t instruction = 0;  // 1 + the index of the mnemonic's instruction, or 0
  Directive directive = Directive::kNone;
  Mode mode = Mode::kExtended;  // the addressing mode the first pass chose
  bool has_operand : 1 = false;
  bool failed : 1 = false;  // the first pass found an error on the line
  bool settled : 1 = false;
  // The fields are read again where they are needed: the line is of 65536 characters or more,
  // or its label does not stand at its start.
  bool read_again : 1 = false;
  bool column_one_label : 1 = false;  // a word in column 1 that names a mnemonic is a label
};

// Whether a line of this directive (kNone for a mnemonic) assembles an instruction.
constexpr bool IsInstruction(Directive directive) {
  return directive == Directive::kNone || directive == Directive::kInt;
}

constexpr std::size_t kLongLine = 0x10000;
static_assert(sizeof(ParsedLine) <= 16, "a program of many lines keeps one for each");

// Reads a line's fields once and keeps where they stand in it.
ParsedLine Parse(std::string_view text, LineFields& fields, bool column_one_label = false) {
  ParsedLine parsed;
  parsed.problem = ReadLineFields(text, fields, column_one_label);
  parsed.column_one_label = column_one_label;
  parsed.has_operand = fields.has_operand;
  parsed.directive = fields.word.directive;
  parsed.instruction = InstructionNumber(fields.word.instruction);
  if (text.size() >= kLongLine || (!fields.label.empty() && fields.label.data() != text.data())) {
    parsed.read_again = true;
    return parsed;
  }
  auto offset = [&](std::string_view part) {
    return static_cast<std::uint16_t>(part.empty() ? 0 : part.data() - text.data());
  };
  parsed.label_size = static_cast<std::uint16_t>(fields.label.size());
  parsed.mnemonic_at = offset(fields.mnemonic);
  parsed.mnemonic_size = static_cast<std::uint16_t>(fields.mnemonic.size());
  parsed.operand_at = offset(fields.operand);
  parsed.operand_size = static_cast<std::uint16_t>(fields.operand.size());
  return parsed;
}

// The fields of a line where Parse found them; a long line is read again.
LineFields FieldsOf(std::string_view text, const ParsedLine& parsed) {
  LineFields fields;
  if (parsed.read_again) {
    ReadLineFields(text, fields, parsed.column_one_label);
    return fields;
  }
  fields.label = text.substr(0, parsed.label_size);
  fields.mnemonic = text.substr(parsed.mnemonic_at, parsed.mnemonic_size);
  fields.operand = text.substr(parsed.operand_at, parsed.operand_size);
  fields.has_operand = parsed.has_operand;
  return fields;
}

// The state of one assembly: both passes walk the files' lines with it.
struct Assembler {
  const std::vector<SourceFile>& files;
  const AssemblyOptions& options;
  Image& image;
  Assembly& assembly;
  std::vector<std::vector<ParsedLine>> parsed;  // each file's lines up to its end directive
  std::vector<bool> has_end;                    // whether each file has one
  std::vector<std::uint8_t> kept;               // the bytes of the settled lines, in order
  std::size_t kept_next = 0;                    // the next of them for the second pass
  // The blocks of conditional assembly open around the line: for each, whether its lines are
  // assembled, whether an else has come, and where it opened.
  struct Condition {
    bool taken;
    bool in_else;
    bool outer_taken;
    int line;
    bool macro = false;  // a macro's definition, up to its endm
  };
  std::vector<Condition> conditions{};
  std::set<std::string, std::less<>> macros{};  // the names of the macros defined so far
  std::map<std::pair<int, int>, int>
      uses{};              // the file of each macro use's lines, by its file and line
  bool line_known = true;  // every value of the line was known (first pass)
  bool second_pass = false;
  bool line_failed = false;
  bool first_byte_seen = false;
  std::uint32_t first_byte = kDefaultOrigin;
  std::uint32_t address = kDefaultOrigin;
  std::uint32_t line_address = kDefaultOrigin;  // the location counter where the line began
  int org_file = -1;  // the org that began the block being assembled, if one did
  int org_line = 0;
  bool past_top_said = false;  // the block has run past $FFFF, which is said at its first line
  int file = 0;
  int line = 0;                   // the line being assembled, counted from 1
  int include_depth = 0;          // the include directives being assembled, one inside the other
  LineInfo* info = nullptr;       // what the line turns into, in the second pass when kept
  std::string_view line_label{};  // the label of the line being assembled

  // The line being assembled, nullptr when the error concerns no line of its own.
  ParsedLine* Current() {
    std::vector<ParsedLine>& lines = parsed[static_cast<std::size_t>(file)];
    return line > 0 && static_cast<std::size_t>(line) <= lines.size()
               ? &lines[static_cast<std::size_t>(line - 1)]
               : nullptr;
  }

  [[nodiscard]] bool Stopped() const {
    return static_cast<int>(assembly.errors.size()) >= options.max_errors;
  }

  // Records an error on the line being assembled, once per line, and only in the first pass
  // for a line that already failed there.
  bool Fail(std::string message) {
    if (line_failed || Stopped()) return false;
    line_failed = true;
    ParsedLine* at = Current();
    // Once for a line, though the second pass, or another include of its file, reads it again.
    if ((second_pass || include_depth > 0) && at != nullptr && at->failed) return false;
    if (!second_pass && at != nullptr) at->failed = true;
    if (!second_pass && !line_label.empty()) {
      // The names its line defines are rejected with it: their uses report nothing more.
      if (Symbol* symbol = assembly.symbols.Find(line_label); symbol != nullptr)
        symbol->rejected = true;
    }
    assembly.errors.push_back({file, line, std::move(message)});
    if (info != nullptr) info->kind = LineKind::kFailed;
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
      case ExpressionError::kDivisionByZero:
        return Fail("division by zero in " + Quoted(operand));
      case ExpressionError::kTooDeep:
        return Fail("the operand nests parentheses more than " + std::to_string(kDeepestNesting) +
                    " deep");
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
  bool Operand(std::string_view text, std::string_view shown, const Range& range,
               ExpressionValue& value) {
    value = Evaluate(text, assembly.symbols, line_address);
    if (!value.known) line_known = false;
    if (!Check(value, shown)) return false;
    // A name that no line defined by the second pass stands on a line not assembled (in a
    // block of conditional assembly left out), or on one that failed, which said so already.
    if (second_pass && !value.known) return Unknown(value);
    return Fits(value, range);
  }

  // Reports the label that is still not defined, unless its own line failed.
  bool Unknown(const ExpressionValue& value) {
    const Symbol* symbol = assembly.symbols.Find(value.unknown);
    if (symbol != nullptr && symbol->rejected) return Quiet();
    return Fail("undefined label " + Quoted(value.unknown));
  }

  // Fails the line without a message of its own: its trouble was reported where it began.
  bool Quiet() {
    line_failed = true;
    if (ParsedLine* at = Current(); at != nullptr && !second_pass) at->failed = true;
    if (info != nullptr) info->kind = LineKind::kFailed;
    if (!second_pass && !line_label.empty()) {
      if (Symbol* symbol = assembly.symbols.Find(line_label); symbol != nullptr)
        symbol->rejected = true;
    }
    return false;
  }

  // Evaluates a value that the first pass must know, as org, rmb and equ need.
  bool KnownOperand(std::string_view directive, std::string_view operand, const Range& range,
                    ExpressionValue& value) {
    if (!Operand(operand, operand, range, value)) return false;
    if (value.known) return true;
    const Symbol* symbol = assembly.symbols.Find(value.unknown);
    if (symbol != nullptr && symbol->rejected) return Quiet();
    return Fail("the operand of " + std::string(directive) +
                " uses a label that is defined only further down");
  }

  // "FILE:LINE", or "line LINE" for a program whose one file has no name.
  std::string Where(int in_file, int at_line) const {
    const std::string& name = files[static_cast<std::size_t>(in_file)].name;
    return name.empty() ? "line " + std::to_string(at_line) : name + ":" + std::to_string(at_line);
  }

  // Reports that the location counter ran past $FFFF, naming the org that began the block.
  // Every line after that one would run past too: it is said once for the block.
  bool RunsPastTop() {
    if (past_top_said) return false;
    past_top_said = true;
    if (org_file < 0) return Fail(kTooBig);
    return Fail(std::string(kTooBig) + " (from the org at " + Where(org_file, org_line) + ")");
  }

  // Puts one byte at the location counter (in the second pass) and advances it.
  bool Put(std::int64_t byte) {
    if (address >= kMemorySize) return RunsPastTop();
    if (second_pass) {
      if (image.written[address] && !line_failed) {
        std::string writer = options.record_sources ? Where(image.file_of_address[address],
                                                            image.line_of_address[address])
                                                    : "an earlier line";
        Fail(Hex4(address) + " already holds a byte from " + writer);
      }
      image.memory[address] = static_cast<std::uint8_t>(byte & 0xFF);
      image.written[address] = true;
      if (options.record_sources) {
        image.line_of_address[address] = line;
        image.file_of_address[address] = static_cast<std::uint16_t>(file);
      }
      NoteEnd(address + 1);
    } else {
      kept.push_back(static_cast<std::uint8_t>(byte & 0xFF));
    }
    NoteFirstByte();
    ++address;
    return true;
  }

  // In the second pass: the image ends no earlier than end, behind bytes just put.
  void NoteEnd(std::uint32_t end) {
    if (end > image.end || !first_byte_seen) image.end = end;
  }

  // The program's first byte is the first one put, at the location counter.
  void NoteFirstByte() {
    if (!first_byte_seen) {
      first_byte_seen = true;
      first_byte = address;
    }
  }

  // Puts a word, high byte first.
  bool PutWord(std::int64_t word) { return Put((word >> 8) & 0xFF) && Put(word & 0xFF); }

  // A text item of db: apostrophes around it, two apostrophes inside it for one; its bytes
  // are copied as they are. pos starts on the opening apostrophe and ends behind the closing one.
  bool Text(std::string_view operand, std::size_t& pos) {
    char quote = operand[pos++];
    while (true) {
      if (pos >= operand.size()) return Fail("the text is not closed");
      if (operand[pos] == quote) {
        if (quote == '\'' && pos + 1 < operand.size() && operand[pos + 1] == '\'') {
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

  // Whether the item at pos is a text: between apostrophes, or between double quotes. An
  // apostrophe begins a character constant instead when the character behind it is followed
  // by an operator ('A'+1, 'X'-$40).
  static bool IsText(std::string_view operand, std::size_t pos) {
    if (pos >= operand.size()) return false;
    if (operand[pos] == '"') return true;
    if (operand[pos] != '\'') return false;
    std::size_t behind = pos + 3;
    if (pos + 2 < operand.size() && operand[pos + 2] == '\'' && behind < operand.size()) {
      return std::string_view("+-*/&|!^<>").find(operand[behind]) == std::string_view::npos;
    }
    return true;
  }

  // db and dw (fcb and fdb): a list of items separated by commas, blanks allowed after a
  // comma; db items may be texts.
  bool Data(std::string_view operand, bool words) {
    std::size_t pos = 0;
    while (true) {
      if (!words && IsText(operand, pos)) {
        if (!Text(operand, pos)) return false;
      } else {
        std::size_t comma = operand.find(',', pos);
        std::string_view item =
            operand.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
        ExpressionValue value;
        if (!Operand(item, operand, words ? kWordRange : kByteRange, value)) return false;
        if (!(words ? PutWord(value.value) : Put(value.value))) return false;
        pos += item.size();
      }
      if (pos == operand.size()) return true;
      if (operand[pos] != ',') return Fail("cannot read the operand " + Quoted(operand));
      ++pos;
      while (pos < operand.size() && operand[pos] == ' ') ++pos;
    }
  }

  // fcc: a delimiter, the text, the same delimiter; the bytes between are copied.
  bool Characters(std::string_view operand) {
    std::size_t digits = 0;
    if (IsCountedText(operand, digits)) {
      // "N,TEXT": the N characters behind the comma.
      std::size_t count = std::stoul(std::string(operand.substr(0, digits)));
      std::string_view text = operand.substr(digits + 1);
      if (text.size() < count)
        return Fail("fcc " + std::to_string(count) + " needs " + std::to_string(count) +
                    " characters");
      for (std::size_t i = 0; i < count; ++i) {
        if (!Put(static_cast<unsigned char>(text[i]))) return false;
      }
      return text.size() == count || Fail("cannot read the operand " + Quoted(operand));
    }
    std::size_t close = operand.find(operand.front(), 1);
    if (operand.size() < 2 || close == std::string_view::npos)
      return Fail("the text is not closed");
    if (close + 1 != operand.size()) return Fail("cannot read the operand " + Quoted(operand));
    for (std::size_t i = 1; i < close; ++i) {
      if (!Put(static_cast<unsigned char>(operand[i]))) return false;
    }
    return true;
  }

  // Puts the opcode of an instruction in a mode and notes it for the listing.
  bool Opcode(const Encoding& encoding, Mode mode) {
    if (info != nullptr) {
      info->kind = LineKind::kInstruction;
      info->mode = mode;
      info->cycles = encoding.cycles;
    }
    return Put(encoding.opcode);
  }

  // The immediate form: "#" and a value of one or two bytes.
  bool Immediate(const Instruction& instruction, std::string_view mnemonic,
                 std::string_view operand) {
    const Encoding& encoding = instruction.in(Mode::kImmediate);
    if (!encoding.exists()) return Fail(std::string(mnemonic) + " has no immediate mode");
    bool word = encoding.bytes == 3;
    ExpressionValue value;
    if (!Operand(operand.substr(1), operand, word ? kWordRange : kByteRange, value)) return false;
    return Opcode(encoding, Mode::kImmediate) && (word ? PutWord(value.value) : Put(value.value));
  }

  // A branch: the offset from the next instruction to the target, in one signed byte.
  bool Branch(const Encoding& encoding, std::string_view operand) {
    ExpressionValue value;
    if (!Operand(operand, operand, kAddressRange, value)) return false;
    std::int64_t offset = value.value - static_cast<std::int64_t>(address + 2);
    if (value.known && (offset < kBranchRange.low || offset > kBranchRange.high)) {
      return Fail("the target is " + std::to_string(offset) + " bytes away, beyond " +
                  kBranchRange.what);
    }
    return Opcode(encoding, Mode::kRelative) && Put(offset);
  }

  // "offset,X" or ",X": an unsigned offset from X.
  bool Indexed(const Instruction& instruction, std::string_view mnemonic,
               std::string_view operand) {
    const Encoding& encoding = instruction.in(Mode::kIndexed);
    if (!encoding.exists()) return Fail(std::string(mnemonic) + " has no indexed mode");
    std::string_view offset = operand.substr(0, operand.size() - 2);
    ExpressionValue value;
    if (!offset.empty() && !Operand(offset, operand, kOffsetRange, value)) return false;
    return Opcode(encoding, Mode::kIndexed) && Put(value.value);
  }

  // The addressing mode of an operand that is an address: direct for an address below $100
  // that the first pass already knows, extended otherwise, as a real two-pass assembler picks;
  // "<" asks for direct and ">" for extended. jsr, jmp and the read-modify-write
  // instructions have no direct mode on the MC6800.
  bool Addressed(const Instruction& instruction, std::string_view mnemonic,
                 std::string_view operand) {
    char force = operand.front() == '<' || operand.front() == '>' ? operand.front() : '\0';
    std::string_view text = force != '\0' ? operand.substr(1) : operand;
    bool has_direct = instruction.in(Mode::kDirect).exists();
    if (force == '<' && !has_direct) return Fail(std::string(mnemonic) + " has no direct mode");
    ExpressionValue value;
    if (!Operand(text, operand, force == '<' ? kDirectRange : kAddressRange, value)) return false;
    ParsedLine& parsed_line = *Current();
    Mode mode = Mode::kExtended;
    if (second_pass) {
      mode = parsed_line.mode;
    } else if (force == '<' ||
               (force == '\0' && has_direct && value.known && value.value <= 0xFF)) {
      mode = Mode::kDirect;
    }
    parsed_line.mode = mode;
    const Encoding& encoding = instruction.in(mode);
    if (!encoding.exists()) return Fail(std::string(mnemonic) + " needs no operand");
    if (!Opcode(encoding, mode)) return false;
    return mode == Mode::kDirect ? Put(value.value) : PutWord(value.value);
  }

  // int: swi and the service number.
  bool Service(std::string_view operand) {
    ExpressionValue value;
    if (!Operand(operand, operand, kServiceRange, value)) return false;
    if (info != nullptr) info->service = true;
    return Opcode({kSwi, 2, kSwiCycles}, Mode::kInherent) && Put(value.value);
  }

  // Whether the operand ends in ",X" or ",x": the indexed mode.
  static bool IsIndexed(std::string_view operand) {
    return operand.size() >= 2 && operand[operand.size() - 2] == ',' &&
           (operand.back() == 'x' || operand.back() == 'X');
  }

  // Whether the operand is "X" alone, which stands for 0,X unless a label has that name.
  [[nodiscard]] bool IsRegisterX(std::string_view operand) const {
    return (operand == "x" || operand == "X") && assembly.symbols.Find(operand) == nullptr;
  }

  // An instruction, or int (instruction null), in the mode its operand asks for.
  bool Instruction(const mcasm::Instruction* instruction, const LineFields& fields) {
    std::string_view mnemonic = fields.mnemonic;
    const Encoding& inherent =
        instruction != nullptr ? instruction->in(Mode::kInherent) : Encoding{};
    if (inherent.exists()) return Opcode(inherent, Mode::kInherent);  // what follows is a comment
    if (!fields.has_operand) return Fail(std::string(mnemonic) + " needs an operand");
    std::string_view operand = fields.operand;
    if (instruction == nullptr) {  // int
      if (operand.front() == '#') return Fail(std::string(mnemonic) + " has no immediate mode");
      return Service(operand);
    }
    if (operand.front() == '#') return Immediate(*instruction, mnemonic, operand);
    const Encoding& relative = instruction->in(Mode::kRelative);
    if (IsIndexed(operand) || IsRegisterX(operand)) {
      if (relative.exists()) return Fail(std::string(mnemonic) + " has no indexed mode");
      return Indexed(*instruction, mnemonic,
                     operand.size() == 1 ? std::string_view(",X") : operand);
    }
    if (relative.exists()) return Branch(relative, operand);
    return Addressed(*instruction, mnemonic, operand);
  }

  // Defines the line's label at the location counter, or at value for equ (first pass).
  bool Label(std::string_view label, SymbolKind kind, std::uint32_t value) {
    if (label.empty()) return true;
    if (second_pass) {
      // A set name takes its values again in order, so that each use sees the one above it.
      Symbol* symbol = kind == SymbolKind::kSet ? assembly.symbols.Find(label) : nullptr;
      if (symbol != nullptr && symbol->kind == SymbolKind::kSet)
        symbol->value = static_cast<std::uint16_t>(value);
      return true;
    }
    if (!IsLabelName(label)) return Fail(Quoted(label) + " is not a valid label name");
    Symbol* symbol = assembly.symbols.Find(label);
    if (symbol->defined && kind == SymbolKind::kSet && symbol->kind == SymbolKind::kSet) {
      symbol->value = static_cast<std::uint16_t>(value);
      return true;
    }
    if (symbol->defined) {
      std::string first = symbol->file < 0       ? std::string("on the command line")
                          : symbol->file == file ? "at line " + std::to_string(symbol->line)
                                                 : "at " + Where(symbol->file, symbol->line);
      return Fail("the label " + Quoted(label) + " is defined twice (first " + first + ")");
    }
    if (kind != SymbolKind::kEqu && value >= kMemorySize) return RunsPastTop();
    symbol->defined = true;
    symbol->value = static_cast<std::uint16_t>(value);
    symbol->kind = kind;
    symbol->file = file;
    symbol->line = line;
    return true;
  }

  // equ, "=" and set: the label takes the operand's value, which the first pass must know;
  // "* =" moves the location counter.
  bool Equ(const LineFields& fields, bool set) {
    if (fields.label == "*") return Org(fields);
    std::string name = SameWord(fields.mnemonic, "=") ? "=" : Lower(fields.mnemonic);
    if (fields.label.empty()) return Fail(name + " needs a label to define");
    if (!fields.has_operand) return Fail(name + " needs an operand");
    ExpressionValue value;
    if (!KnownOperand(name, fields.operand, kWordRange, value)) return false;
    auto word = static_cast<std::uint32_t>(value.value & 0xFFFF);
    if (info != nullptr) {
      info->kind = LineKind::kEqu;
      info->value = word;
    }
    return Label(fields.label, set ? SymbolKind::kSet : SymbolKind::kEqu, word);
  }

  static std::string Lower(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
  }

  // org: the location counter moves to a value the first pass must know.
  bool Org(const LineFields& fields) {
    std::string name = fields.label == "*" ? "* =" : "org";
    if (!fields.has_operand) return Fail(name + " needs an operand");
    ExpressionValue value;
    if (!KnownOperand(name, fields.operand, kAddressRange, value)) return false;
    address = static_cast<std::uint32_t>(value.value);
    org_file = file;
    org_line = line;
    past_top_said = false;
    if (info != nullptr) {
      info->kind = LineKind::kOrg;
      info->value = address;
    }
    return true;
  }

  // rmb and ds: the location counter skips the bytes the operand counts; with a fill
  // ("ds 16,$FF") they are written with it. bsz and zmb write zeros.
  bool Reserve(const LineFields& fields, bool zeros) {
    std::string name = Lower(fields.mnemonic);
    if (!fields.has_operand) return Fail(name + " needs an operand");
    std::string_view count_text = fields.operand;
    std::string_view fill_text;
    if (std::size_t comma = count_text.find(','); comma != std::string_view::npos) {
      fill_text = count_text.substr(comma + 1);
      while (!fill_text.empty() && fill_text.front() == ' ') fill_text.remove_prefix(1);
      count_text = count_text.substr(0, comma);
    }
    ExpressionValue value;
    if (!KnownOperand(name, count_text, kCountRange, value)) return false;
    if (address + value.value > kMemorySize) return RunsPastTop();
    ExpressionValue fill;
    if (!fill_text.empty() && !Operand(fill_text, fields.operand, kByteRange, fill)) return false;
    if (!zeros && fill_text.empty()) {
      address += static_cast<std::uint32_t>(value.value);
      if (info != nullptr) info->kind = LineKind::kReserve;
      return true;
    }
    for (std::int64_t i = 0; i < value.value; ++i) {
      if (!Put(fill.value)) return false;
    }
    return true;
  }

  // end: the file ends; an operand names the start address, taken in the second pass.
  bool End(const LineFields& fields) {
    if (info != nullptr) info->kind = LineKind::kEnd;
    if (!fields.has_operand) return true;
    ExpressionValue value;
    if (!Operand(fields.operand, fields.operand, kAddressRange, value)) return false;
    if (!second_pass) return true;
    if (assembly.start_given) {
      return Fail("the start address is named twice (first at " +
                  Where(assembly.start_file, assembly.start_line) + ")");
    }
    assembly.start_given = true;
    assembly.start_file = file;
    assembly.start_line = line;
    image.start = static_cast<std::uint16_t>(value.value);
    if (info != nullptr) {
      info->has_value = true;
      info->value = image.start;
    }
    return true;
  }

  // A directive that puts or reserves bytes, or moves the location counter.
  bool Storage(Directive directive, const LineFields& fields) {
    if (!Label(fields.label, SymbolKind::kStorage, address)) return false;
    if (!fields.has_operand) return Fail(std::string(fields.mnemonic) + " needs an operand");
    if (info != nullptr) info->kind = LineKind::kData;
    switch (directive) {
      case Directive::kDb:
        return Data(fields.operand, false);
      case Directive::kDw:
        return Data(fields.operand, true);
      case Directive::kFcc:
        return Characters(fields.operand);
      default:
        return Reserve(fields, directive == Directive::kZeros);
    }
  }

  // A settled instruction or data line in the second pass: its kept bytes go in again.
  void Settled(const ParsedLine& parsed_line, std::uint32_t size) {
    if (IsInstruction(parsed_line.directive) && address < kMemorySize)
      image.instruction_start[address] = true;
    if (address + size > kMemorySize) {
      for (std::uint32_t i = 0; i < size; ++i) Put(kept[kept_next++]);
      return;
    }
    for (std::uint32_t i = 0; i < size; ++i) {
      if (image.written[address + i]) {  // another line's byte: Put reports it
        // All of the line's bytes, from its first: Put moves the location counter over each.
        for (std::uint32_t j = 0; j < size; ++j) Put(kept[kept_next++]);
        return;
      }
    }
    std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(kept_next), size,
                image.memory.begin() + address);
    if (options.record_sources) {
      std::fill_n(image.line_of_address.begin() + address, size, line);
      std::fill_n(image.file_of_address.begin() + address, size, static_cast<std::uint16_t>(file));
    }
    for (std::uint32_t i = 0; i < size; ++i) image.written[address + i] = true;
    NoteEnd(address + size);
    NoteFirstByte();
    kept_next += size;
    address += size;
  }

  // Assembles one line; sets ended at the end directive.
  void Line(std::string_view text, ParsedLine& parsed_line, bool& ended) {
    line_failed = false;
    line_address = address;
    if (second_pass && parsed_line.settled) {
      Settled(parsed_line, parsed_line.operand_size);
      return;
    }
    line_known = true;
    std::size_t kept_at = kept.size();
    LineOf(text, parsed_line, ended);
    // Only the first pass settles a line, and only when nothing else needs the second pass:
    // the listing and the export want each line's details from it.
    bool bytes =
        parsed_line.directive == Directive::kNone || parsed_line.directive == Directive::kInt ||
        parsed_line.directive == Directive::kDb || parsed_line.directive == Directive::kDw ||
        parsed_line.directive == Directive::kFcc || parsed_line.directive == Directive::kZeros;
    if (second_pass) return;
    // An include or a macro's use (a word that names no instruction): its file's lines kept
    // their bytes.
    if (parsed_line.directive == Directive::kInclude ||
        (parsed_line.directive == Directive::kNone && parsed_line.instruction == 0)) {
      return;
    }
    std::uint32_t size = address - line_address;
    parsed_line.settled =
        bytes && line_known && !line_failed && !options.keep_lines && size > 0 && size <= 0xFFFF;
    if (parsed_line.settled) parsed_line.operand_size = static_cast<std::uint16_t>(size);
    if (!parsed_line.settled) kept.resize(kept_at);
  }

  // Assembles the line by what its mnemonic field names and notes what it turned into.
  void LineOf(std::string_view text, const ParsedLine& parsed_line, bool& ended) {
    if (info != nullptr) *info = LineInfo{.kind = LineKind::kNothing, .address = address};
    if (parsed_line.problem != LayoutProblem::kNone) {
      Fail(LayoutMessage(parsed_line.problem));
      return;
    }
    LineFields fields = FieldsOf(text, parsed_line);
    std::string_view mnemonic = fields.mnemonic;
    Directive directive = parsed_line.directive;
    line_label = fields.label;
    if (Word::IsConditional(directive)) {
      Conditional(directive, fields);
      return;
    }
    if (Skipping()) {
      if (info != nullptr) info->kind = LineKind::kSkipped;
      return;
    }
    if (directive == Directive::kEqu || directive == Directive::kSet) {
      Equ(fields, directive == Directive::kSet);
      return;
    }
    if (directive == Directive::kDb || directive == Directive::kDw ||
        directive == Directive::kFcc || directive == Directive::kRmb ||
        directive == Directive::kZeros) {
      Storage(directive, fields);
    } else if (Label(fields.label, SymbolKind::kCode, address) && !mnemonic.empty()) {
      if (directive == Directive::kListing) {
        // For a printed listing (title, page, options): nothing to assemble.
      } else if (directive == Directive::kInclude) {
        Include(fields);
      } else if (directive == Directive::kEnd) {
        End(fields);
        ended = true;
      } else if (directive == Directive::kOrg) {
        Org(fields);
      } else if (parsed_line.instruction == 0 && directive != Directive::kInt) {
        if (int use = UseAt(file, line); use >= 0) {
          AssembleHere(use);
        } else if (macros.contains(Lower(mnemonic))) {
          Fail("the macro " + Quoted(mnemonic) + " is not expanded here: its uses nest more than " +
               std::to_string(kDeepestMacro) + " deep, or make more than " +
               std::to_string(kMostMacroLines) + " lines");
        } else {
          Fail("unknown mnemonic " + Quoted(mnemonic));
        }
      } else {
        if (second_pass && address < kMemorySize) image.instruction_start[address] = true;
        Instruction(InstructionOfNumber(parsed_line.instruction), fields);
      }
    }
    if (info != nullptr) info->size = address - line_address;
  }

  // Whether the line stands in a block of conditional assembly that is left out.
  [[nodiscard]] bool Skipping() const { return !conditions.empty() && !conditions.back().taken; }

  // if, ifne, ifeq, else and endif: the blocks nest; the value must be known where it stands.
  // The lines of a macro's definition, up to its endm, are passed over whatever they hold.
  void Conditional(Directive directive, const LineFields& fields) {
    if (!conditions.empty() && conditions.back().macro && directive != Directive::kEndm) {
      if (info != nullptr) info->kind = LineKind::kSkipped;
      return;
    }
    if (directive == Directive::kMacro || directive == Directive::kEndm) {
      Macro(directive, fields);
      return;
    }
    if (!fields.label.empty() && !Skipping() && !Label(fields.label, SymbolKind::kCode, address))
      return;
    bool outer = !Skipping();
    std::string name = Lower(fields.mnemonic);
    if (directive == Directive::kElse || directive == Directive::kEndif) {
      if (conditions.empty()) {
        Fail(name + " without an if above it");
        return;
      }
      Condition& open = conditions.back();
      if (directive == Directive::kEndif) {
        conditions.pop_back();
      } else if (open.in_else) {
        Fail("a second else for the if at line " + std::to_string(open.line));
      } else {
        open.in_else = true;
        open.taken = open.outer_taken && !open.taken;
      }
      return;
    }
    bool value_true = false;
    if (outer) {
      ExpressionValue value;
      if (!fields.has_operand) {
        Fail(name + " needs an operand");
      } else if (KnownOperand(name, fields.operand, kWordRange, value)) {
        value_true = (value.value != 0) == (directive == Directive::kIf);
      }
    }
    conditions.push_back({outer && value_true, false, outer, line});
  }

  // macr and endm: the definition is passed over (ExpandMacros made a file of each use's
  // lines, which AssembleHere assembles where the use stands).
  void Macro(Directive directive, const LineFields& fields) {
    if (info != nullptr) info->kind = LineKind::kSkipped;
    if (directive == Directive::kEndm) {
      if (conditions.empty() || !conditions.back().macro) {
        Fail("endm without a macro above it");
      } else {
        conditions.pop_back();
      }
      return;
    }
    if (!Skipping()) {
      if (fields.label.empty()) {
        Fail(Lower(fields.mnemonic) + " needs the macro's name as its label");
      } else if (!second_pass && !macros.emplace(Lower(fields.label)).second) {
        Fail("the macro " + Quoted(fields.label) + " is defined twice");
      }
    }
    conditions.push_back({false, false, false, line, true});
  }

  // include "FILE": the lines of the file, which the driver read, are assembled here.
  void Include(const LineFields& fields) {
    if (!fields.has_operand) {
      Fail("include needs a file name");
      return;
    }
    std::string path = IncludedPath(files[static_cast<std::size_t>(file)].name, fields.operand);
    int found = -1;
    for (std::size_t i = 0; i < files.size() && found < 0; ++i) {
      if (files[i].name == path) found = static_cast<int>(i);
    }
    if (found < 0) {
      Fail("cannot read the included file " + Quoted(path));
      return;
    }
    if (include_depth >= kDeepestInclude) {
      Fail("include nests more than " + std::to_string(kDeepestInclude) + " deep");
      return;
    }
    AssembleHere(found);
  }

  // The file of the lines of the macro's use on the line, or -1.
  [[nodiscard]] int UseAt(int in_file, int at_line) const {
    auto found = uses.find({in_file, at_line});
    return found == uses.end() ? -1 : found->second;
  }

  // Assembles the lines of an included file or of a macro's use where the line stands.
  void AssembleHere(int found) {
    int outer_file = file;
    int outer_line = line;
    LineInfo* outer_info = info;
    ++include_depth;
    file = found;
    PassOver(files[static_cast<std::size_t>(found)]);
    --include_depth;
    file = outer_file;
    line = outer_line;
    info = outer_info;
    line_failed = false;
    line_address = address;  // the include line itself puts nothing
  }

  // Runs one pass over a file's lines up to its end directive.
  void PassOver(const SourceFile& source) {
    bool ended = false;
    std::size_t outer_conditions = conditions.size();
    std::vector<ParsedLine>& lines = parsed[static_cast<std::size_t>(file)];
    auto count = static_cast<int>(lines.size());
    std::vector<LineInfo>* listed =
        second_pass && options.keep_lines ? &assembly.lines[file] : nullptr;
    for (line = 1; line <= count && !ended && !Stopped(); ++line) {
      auto index = static_cast<std::size_t>(line - 1);
      info = listed != nullptr ? &(*listed)[index] : nullptr;
      Line(source.lines[index], lines[index], ended);
    }
    info = nullptr;
    if (conditions.size() > outer_conditions) {
      int opened = conditions[outer_conditions].line;
      bool macro = conditions[outer_conditions].macro;
      conditions.resize(outer_conditions);
      line = opened;
      line_failed = false;
      // Not on a line that has its error already: one error a line.
      if (!second_pass && (Current() == nullptr || !Current()->failed)) {
        Fail(macro ? "the macro at line " + std::to_string(opened) + " has no endm"
                   : "the if at line " + std::to_string(opened) + " has no endif");
      }
    }
  }

  // Whether the file is vornc's output, which needs its end directive, since a compile that
  // vornc cut short leaves the file without one: it begins as vornc's output does, or holds
  // no line at all (a compile cut short at once).
  static bool IsVorncOutput(const SourceFile& source) {
    return source.lines.empty() || source.lines.front() == "\tjmp\tstartup";
  }

  // Runs one pass over every file, from the default origin. A file of vornc's output without
  // its end directive is reported before the first pass begins, at its last line: what it
  // lacks (a compile cut short lacks the library block) makes the errors that would come first.
  void Pass() {
    address = kDefaultOrigin;
    org_file = -1;
    past_top_said = false;
    first_byte_seen = false;
    if (!second_pass) {
      for (std::size_t f = 0; f < files.size() && !Stopped(); ++f) {
        if (has_end[f] || files[f].included || !IsVorncOutput(files[f])) continue;
        assembly.errors.push_back({static_cast<int>(f), static_cast<int>(files[f].lines.size()),
                                   "the program has no end directive (was its compile cut short?)",
                                   true});
      }
    }
    for (file = 0; file < static_cast<int>(files.size()) && !Stopped(); ++file) {
      if (!files[static_cast<std::size_t>(file)].included)
        PassOver(files[static_cast<std::size_t>(file)]);
    }
  }

  // Reads every line up to its file's end directive once, and enters every name that such a
  // line defines, so that the first pass can tell a forward reference from an undefined label.
  // A word in column 1 that names an instruction or a directive is its mnemonic, unless an
  // operand of the program uses that name: then it is a label.
  void ReadLines() {
    struct ColumnOne {
      std::size_t file;
      std::size_t line;
      std::string_view name;
    };
    std::vector<ColumnOne> column_one;
    LineFields fields;
    for (std::size_t f = 0; f < files.size(); ++f) {
      if (files[f].use_file >= 0)
        uses.emplace(std::pair{files[f].use_file, files[f].use_line}, static_cast<int>(f));
    }
    for (const SourceFile& source : files) {
      std::vector<ParsedLine>& lines = parsed.emplace_back();
      lines.reserve(source.lines.size());
      bool ended = false;
      for (std::string_view text : source.lines) {
        const ParsedLine& line_read = lines.emplace_back(Parse(text, fields));
        std::string_view label = fields.label;
        bool readable = line_read.problem == LayoutProblem::kNone;
        // A macro's name is no label.
        if (readable && IsLabelName(label) && line_read.directive != Directive::kMacro)
          assembly.symbols.Declare(label);
        if (fields.mnemonic_in_column_one) {
          column_one.push_back({parsed.size() - 1, lines.size() - 1,
                                fields.mnemonic.substr(0, fields.mnemonic.find(' '))});
        }
        if (readable && line_read.directive == Directive::kEnd) {
          ended = true;
          break;
        }
      }
      has_end.push_back(ended);
    }
    if (!column_one.empty()) ReadColumnOne(column_one);
    for (const Definition& definition : options.definitions)
      assembly.symbols.Declare(definition.name);
    assembly.symbols.Seal();
    for (const Definition& definition : options.definitions) {
      Symbol* symbol = assembly.symbols.Find(definition.name);
      *symbol = {symbol->name, definition.value, true, false, SymbolKind::kEqu, -1, 0};
    }
  }

  // Decides the words in column 1 that name a mnemonic (see ReadLines), and warns where the
  // reading may not be what was meant.
  template <typename ColumnOne>
  void ReadColumnOne(const std::vector<ColumnOne>& column_one) {
    std::vector<std::string_view> names;
    names.reserve(column_one.size());
    for (const ColumnOne& word : column_one) names.push_back(word.name);
    std::sort(names.begin(), names.end());
    std::vector<bool> used(names.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
      for (std::size_t l = 0; l < parsed[f].size(); ++l) {
        std::string_view operand = FieldsOf(files[f].lines[l], parsed[f][l]).operand;
        for (std::size_t pos = 0; pos < operand.size();) {
          std::size_t end = pos;
          while (end < operand.size() && IsLabelChar(operand[end])) ++end;
          if (end == pos) {
            ++pos;
            continue;
          }
          auto found = std::lower_bound(names.begin(), names.end(), operand.substr(pos, end - pos));
          if (found != names.end() && *found == operand.substr(pos, end - pos))
            used[static_cast<std::size_t>(found - names.begin())] = true;
          pos = end;
        }
      }
    }
    LineFields fields;
    for (const ColumnOne& word : column_one) {
      auto at = static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), word.name) -
                                         names.begin());
      std::string_view text = files[word.file].lines[word.line];
      int line_number = static_cast<int>(word.line) + 1;
      if (!used[at]) {
        ReadLineFields(text, fields);
        std::size_t next = fields.mnemonic.size();
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        std::size_t next_end = next;
        while (next_end < text.size() && text[next_end] != ' ' && text[next_end] != '\t')
          ++next_end;
        if (LookUpWord(text.substr(next, next_end - next)).known()) {
          assembly.warnings.push_back(
              {static_cast<int>(word.file), line_number,
               Quoted(word.name) +
                   " in column 1 is read as a mnemonic; a label there needs a \":\""});
        }
        continue;
      }
      parsed[word.file][word.line] = Parse(text, fields, true);
      if (IsLabelName(fields.label)) assembly.symbols.Declare(fields.label);
      if (fields.mnemonic.empty()) {
        assembly.warnings.push_back(
            {static_cast<int>(word.file), line_number,
             Quoted(word.name) + " in column 1 is read as a label, since an operand uses it"});
      }
    }
  }
};

}  // namespace

bool Assemble(const std::vector<SourceFile>& files, const AssemblyOptions& options, Image& image,
              Assembly& assembly) {
  Assembler assembler{files, options, image, assembly, {}, {}, {}};
  for (const SourceFile& source : files) {
    if (options.keep_lines) assembly.lines.emplace_back(source.lines.size());
  }
  assembler.ReadLines();
  std::size_t line_count = 0;
  for (const SourceFile& source : files) line_count += source.lines.size();
  assembler.kept.reserve(
      std::min<std::size_t>(line_count * 3, kMemorySize));  // about what the lines put
  assembler.Pass();
  if (assembler.Stopped()) return false;
  assembler.second_pass = true;
  image.end = kDefaultOrigin;
  assembler.Pass();
  if (!assembly.errors.empty()) return false;
  if (!assembly.start_given)
    image.start = options.start ? *options.start : static_cast<std::uint16_t>(assembler.first_byte);
  if (!assembler.first_byte_seen) image.end = kDefaultOrigin;
  return true;
}

std::string IncludedPath(std::string_view including, std::string_view operand) {
  if (operand.size() >= 2 && operand.front() == '"' && operand.back() == '"')
    operand = operand.substr(1, operand.size() - 2);
  std::size_t slash = including.rfind('/');
  if (operand.starts_with('/') || slash == std::string_view::npos) return std::string(operand);
  std::string path(including.substr(0, slash + 1));
  return path.append(operand);
}

bool MayInclude(std::string_view text) { return MayHoldWord(text, "include", 1); }

bool Assemble(const std::vector<std::string_view>& lines, Image& image, AsmError& error) {
  std::vector<SourceFile> files{{"", lines}};
  std::deque<std::string> texts;
  if (std::any_of(lines.begin(), lines.end(), MayDefineMacros)) ExpandMacros(files, texts);
  Assembly assembly;
  if (Assemble(files, AssemblyOptions{}, image, assembly)) return true;
  error = assembly.errors.front();
  // An error in the lines of a macro's use is on the line of the use.
  while (error.file > 0) {
    const SourceFile& use = files[static_cast<std::size_t>(error.file)];
    error.line = use.use_line;
    error.file = use.use_file;
  }
  return false;
}

}  // namespace mcasm
