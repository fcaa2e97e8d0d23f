#include "asm/assembler.h"

#include <algorithm>
#include <cstdio>

#include "asm/expression.h"
#include "asm/line_fields.h"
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
  bool long_line : 1 = false;
};

// Whether a line of this directive (kNone for a mnemonic) assembles an instruction.
constexpr bool IsInstruction(Directive directive) {
  return directive == Directive::kNone || directive == Directive::kInt;
}

constexpr std::size_t kLongLine = 0x10000;
static_assert(sizeof(ParsedLine) <= 16, "a program of many lines keeps one for each");

// Reads a line's fields once and keeps where they stand in it.
ParsedLine Parse(std::string_view text) {
  LineFields fields;
  ParsedLine parsed;
  parsed.problem = ReadLineFields(text, fields);
  parsed.has_operand = fields.has_operand;
  parsed.directive = fields.word.directive;
  parsed.instruction = InstructionNumber(fields.word.instruction);
  if (text.size() >= kLongLine) {
    parsed.long_line = true;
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
  if (parsed.long_line) {
    ReadLineFields(text, fields);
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
  int line = 0;  // the line being assembled, counted from 1
  LineInfo* info = nullptr;  // what the line turns into, in the second pass when kept

  // The line being assembled, nullptr when the error concerns no line of its own.
  ParsedLine* Current() {
    std::vector<ParsedLine>& lines = parsed[static_cast<std::size_t>(file)];
    return line > 0 && static_cast<std::size_t>(line) <= lines.size() ? &lines[static_cast<std::size_t>(line - 1)] : nullptr;
  }

  [[nodiscard]] bool Stopped() const { return static_cast<int>(assembly.errors.size()) >= options.max_errors; }

  // Records an error on the line being assembled, once per line, and only in the first pass
  // for a line that already failed there.
  bool Fail(std::string message) {
    if (line_failed || Stopped()) return false;
    line_failed = true;
    ParsedLine* at = Current();
    if (second_pass && at != nullptr && at->failed) return false;
    if (!second_pass && at != nullptr) at->failed = true;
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
        return Fail("the operand nests parentheses more than " + std::to_string(kDeepestNesting) + " deep");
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
    value = Evaluate(text, assembly.symbols, line_address);
    if (!value.known) line_known = false;
    return Check(value, shown) && Fits(value, range);
  }

  // Evaluates a value that the first pass must know, as org, rmb and equ need.
  bool KnownOperand(std::string_view directive, std::string_view operand, const Range& range, ExpressionValue& value) {
    if (!Operand(operand, operand, range, value)) return false;
    if (value.known) return true;
    return Fail("the operand of " + std::string(directive) + " uses a label that is defined only further down");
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
        std::string writer = options.record_sources ? Where(image.file_of_address[address], image.line_of_address[address])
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

  // db and dw (fcb and fdb): a list of items separated by commas; db items may be texts.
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

  // fcc: a delimiter, the text, the same delimiter; the bytes between are copied.
  bool Characters(std::string_view operand) {
    std::size_t close = operand.find(operand.front(), 1);
    if (operand.size() < 2 || close == std::string_view::npos) return Fail("the text is not closed");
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
  bool Immediate(const Instruction& instruction, std::string_view mnemonic, std::string_view operand) {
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
      return Fail("the target is " + std::to_string(offset) + " bytes away, beyond " + kBranchRange.what);
    }
    return Opcode(encoding, Mode::kRelative) && Put(offset);
  }

  // "offset,X" or ",X": an unsigned offset from X.
  bool Indexed(const Instruction& instruction, std::string_view mnemonic, std::string_view operand) {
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
  bool Addressed(const Instruction& instruction, std::string_view mnemonic, std::string_view operand) {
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
    } else if (force == '<' || (force == '\0' && has_direct && value.known && value.value <= 0xFF)) {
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

  // An instruction, or int (instruction null), in the mode its operand asks for.
  bool Instruction(const mcasm::Instruction* instruction, const LineFields& fields) {
    std::string_view mnemonic = fields.mnemonic;
    const Encoding& inherent = instruction != nullptr ? instruction->in(Mode::kInherent) : Encoding{};
    if (inherent.exists()) {
      if (fields.has_operand) return Fail(std::string(mnemonic) + " takes no operand");
      return Opcode(inherent, Mode::kInherent);
    }
    if (!fields.has_operand) return Fail(std::string(mnemonic) + " needs an operand");
    std::string_view operand = fields.operand;
    if (instruction == nullptr) {  // int
      if (operand.front() == '#') return Fail(std::string(mnemonic) + " has no immediate mode");
      return Service(operand);
    }
    if (operand.front() == '#') return Immediate(*instruction, mnemonic, operand);
    const Encoding& relative = instruction->in(Mode::kRelative);
    if (IsIndexed(operand)) {
      if (relative.exists()) return Fail(std::string(mnemonic) + " has no indexed mode");
      return Indexed(*instruction, mnemonic, operand);
    }
    if (relative.exists()) return Branch(relative, operand);
    return Addressed(*instruction, mnemonic, operand);
  }

  // Defines the line's label at the location counter, or at value for equ (first pass).
  bool Label(std::string_view label, SymbolKind kind, std::uint32_t value) {
    if (label.empty() || second_pass) return true;
    if (!IsLabelName(label)) return Fail(Quoted(label) + " is not a valid label name");
    Symbol* symbol = assembly.symbols.Find(label);
    if (symbol->defined) {
      std::string first = symbol->file == file ? "line " + std::to_string(symbol->line) : Where(symbol->file, symbol->line);
      return Fail("the label " + Quoted(label) + " is defined twice (first at " + first + ")");
    }
    if (kind != SymbolKind::kEqu && value >= kMemorySize) return RunsPastTop();
    symbol->defined = true;
    symbol->value = static_cast<std::uint16_t>(value);
    symbol->kind = kind;
    symbol->file = file;
    symbol->line = line;
    return true;
  }

  // equ: the label takes the operand's value, which the first pass must know.
  bool Equ(const LineFields& fields) {
    if (fields.label.empty()) return Fail("equ needs a label to define");
    if (!fields.has_operand) return Fail("equ needs an operand");
    ExpressionValue value;
    if (!KnownOperand("equ", fields.operand, kWordRange, value)) return false;
    auto word = static_cast<std::uint32_t>(value.value & 0xFFFF);
    if (info != nullptr) {
      info->kind = LineKind::kEqu;
      info->value = word;
    }
    return Label(fields.label, SymbolKind::kEqu, word);
  }

  // org: the location counter moves to a value the first pass must know.
  bool Org(const LineFields& fields) {
    if (!fields.has_operand) return Fail("org needs an operand");
    ExpressionValue value;
    if (!KnownOperand("org", fields.operand, kAddressRange, value)) return false;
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

  // rmb: the location counter skips the bytes the operand counts.
  bool Reserve(const LineFields& fields) {
    if (!fields.has_operand) return Fail("rmb needs an operand");
    ExpressionValue value;
    if (!KnownOperand("rmb", fields.operand, kCountRange, value)) return false;
    if (address + value.value > kMemorySize) return RunsPastTop();
    address += static_cast<std::uint32_t>(value.value);
    if (info != nullptr) info->kind = LineKind::kReserve;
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
      return Fail("the start address is named twice (first at " + Where(assembly.start_file, assembly.start_line) + ")");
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
        return Reserve(fields);
    }
  }

  // A settled instruction or data line in the second pass: its kept bytes go in again.
  void Settled(const ParsedLine& parsed_line, std::uint32_t size) {
    if (IsInstruction(parsed_line.directive) && address < kMemorySize) image.instruction_start[address] = true;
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
    std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(kept_next), size, image.memory.begin() + address);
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
    bool bytes = parsed_line.directive == Directive::kNone || parsed_line.directive == Directive::kInt ||
                 parsed_line.directive == Directive::kDb || parsed_line.directive == Directive::kDw ||
                 parsed_line.directive == Directive::kFcc;
    if (second_pass) return;
    std::uint32_t size = address - line_address;
    parsed_line.settled = bytes && line_known && !line_failed && !options.keep_lines && size > 0 && size <= 0xFFFF;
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
    if (directive == Directive::kEqu) {
      Equ(fields);
      return;
    }
    if (directive == Directive::kDb || directive == Directive::kDw || directive == Directive::kFcc ||
        directive == Directive::kRmb) {
      Storage(directive, fields);
    } else if (Label(fields.label, SymbolKind::kCode, address) && !mnemonic.empty()) {
      if (directive == Directive::kEnd) {
        End(fields);
        ended = true;
      } else if (directive == Directive::kOrg) {
        Org(fields);
      } else if (parsed_line.instruction == 0 && directive != Directive::kInt) {
        Fail("unknown mnemonic " + Quoted(mnemonic));
      } else {
        if (second_pass && address < kMemorySize) image.instruction_start[address] = true;
        Instruction(InstructionOfNumber(parsed_line.instruction), fields);
      }
    }
    if (info != nullptr) info->size = address - line_address;
  }

  // Runs one pass over a file's lines up to its end directive.
  void PassOver(const SourceFile& source) {
    bool ended = false;
    std::vector<ParsedLine>& lines = parsed[static_cast<std::size_t>(file)];
    auto count = static_cast<int>(lines.size());
    std::vector<LineInfo>* listed = second_pass && options.keep_lines ? &assembly.lines[file] : nullptr;
    for (line = 1; line <= count && !ended && !Stopped(); ++line) {
      auto index = static_cast<std::size_t>(line - 1);
      info = listed != nullptr ? &(*listed)[index] : nullptr;
      Line(source.lines[index], lines[index], ended);
    }
    info = nullptr;
  }

  // Runs one pass over every file, from the default origin. A file without an end directive is
  // reported before the first pass begins, at its last line: what it lacks (a compile cut
  // short lacks the library block) makes the errors that would come first.
  void Pass() {
    address = kDefaultOrigin;
    org_file = -1;
    past_top_said = false;
    first_byte_seen = false;
    if (!second_pass) {
      for (std::size_t f = 0; f < files.size() && !Stopped(); ++f) {
        if (has_end[f]) continue;
        assembly.errors.push_back({static_cast<int>(f), static_cast<int>(files[f].lines.size()),
                                   "the program has no end directive (was its compile cut short?)", true});
      }
    }
    for (file = 0; file < static_cast<int>(files.size()) && !Stopped(); ++file) PassOver(files[file]);
  }

  // Reads every line up to its file's end directive once, and enters every name that such a
  // line defines, so that the first pass can tell a forward reference from an undefined label.
  void ReadLines() {
    for (const SourceFile& source : files) {
      std::vector<ParsedLine>& lines = parsed.emplace_back();
      lines.reserve(source.lines.size());
      bool ended = false;
      for (std::string_view text : source.lines) {
        const ParsedLine& line_read = lines.emplace_back(Parse(text));
        std::string_view label = FieldsOf(text, line_read).label;
        bool readable = line_read.problem == LayoutProblem::kNone;
        if (readable && IsLabelName(label)) assembly.symbols.Declare(label);
        if (readable && line_read.directive == Directive::kEnd) {
          ended = true;
          break;
        }
      }
      has_end.push_back(ended);
    }
    assembly.symbols.Seal();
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
  assembler.kept.reserve(std::min<std::size_t>(line_count * 3, kMemorySize));  // about what the lines put
  assembler.Pass();
  if (assembler.Stopped()) return false;
  assembler.second_pass = true;
  image.end = kDefaultOrigin;
  assembler.Pass();
  if (!assembly.errors.empty()) return false;
  if (!assembly.start_given) image.start = options.start ? *options.start : static_cast<std::uint16_t>(assembler.first_byte);
  if (!assembler.first_byte_seen) image.end = kDefaultOrigin;
  return true;
}

bool Assemble(const std::vector<std::string_view>& lines, Image& image, AsmError& error) {
  std::vector<SourceFile> files{{"", lines}};
  Assembly assembly;
  if (Assemble(files, AssemblyOptions{}, image, assembly)) return true;
  error = assembly.errors.front();
  return false;
}

}  // namespace mcasm
