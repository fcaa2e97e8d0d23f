#include "vornasm/export.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "asm/expression.h"
#include "asm/image.h"
#include "asm/line_fields.h"

namespace vornasm {

namespace {

using mcasm::LineFields;
using mcasm::LineInfo;
using mcasm::LineKind;
using mcasm::Mode;
using mcasm::SameWord;

constexpr std::size_t kCrasmLongestLabel = 36;
// The longest run of characters in one fcc line of the Motorola export.
constexpr std::size_t kLongestFccRun = 60;

// The characters an fcc text may stand between, in the order they are tried.
constexpr std::string_view kFccDelimiters = "/\"|!#%&:=";

// The delimiter of an fcc text: the first of kFccDelimiters that the text does not hold (a
// run is cut before it would hold them all).
char FccDelimiter(std::string_view text) {
  for (char candidate : kFccDelimiters) {
    if (text.find(candidate) == std::string_view::npos) return candidate;
  }
  return kFccDelimiters.front();
}

// Whether c added to run would leave it no delimiter: c is the last of them that it lacks.
bool TakesLastDelimiter(std::string_view run, char c) {
  if (kFccDelimiters.find(c) == std::string_view::npos || run.find(c) != std::string_view::npos)
    return false;
  for (char delimiter : kFccDelimiters) {
    if (delimiter != c && run.find(delimiter) == std::string_view::npos) return false;
  }
  return true;
}

// c in lower case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name in lower case, as crasm compares names.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = Lower(c);
  return folded;
}

// Whether crasm reserves the name (case does not count): a register, a directive, an
// operator word or a mnemonic.
bool CrasmReserves(std::string_view name) {
  static constexpr std::string_view kWords[] = {
      "a",    "b",     "x",     "s",     "sp",    "pc",    "cc",      "ccr",   "cpu",  "output",
      "code", "dummy", "equ",   "db",    "dw",    "dl",    "ddb",     "asc",   "ds",   "align",
      "if",   "else",  "endc",  "macro", "endm",  "exitm", "include", "list",  "page", "skip",
      "addr", "bit",   "end",   "org",   "fcb",   "fdb",   "fcc",     "rmb",   "int",  "even",
      "odd",  "nam",   "title", "mlist", "clist", "ilist", "fail",    "scode", "hex",
  };
  std::string folded = Folded(name);
  for (std::string_view word : kWords) {
    if (folded == word) return true;
  }
  return mcasm::FindInstruction(name) != nullptr;
}

// Whether GNU as for the 68HC11 would read the name as a register (case does not count),
// its soft registers r0 to r7 among them.
bool GasReserves(std::string_view name) {
  static constexpr std::string_view kRegisters[] = {"a",  "b",   "d",  "x",  "y",  "sp",
                                                    "pc", "ccr", "ix", "iy", "r0", "r1",
                                                    "r2", "r3",  "r4", "r5", "r6", "r7"};
  std::string folded = Folded(name);
  for (std::string_view word : kRegisters) {
    if (folded == word) return true;
  }
  return false;
}

// The exported name of each label that must change, and the comment-worthy original.
class Names {
 public:
  Names(const mcasm::SymbolTable& symbols, Export flavour) {
    if (flavour == Export::kMotorola) return;
    const bool crasm = flavour == Export::kCrasm;
    std::map<std::string, int> taken;  // folded name -> how many original names fold to it
    std::vector<mcasm::Symbol> in_order = symbols.All();
    for (const mcasm::Symbol& symbol : in_order) ++taken[Folded(symbol.name)];
    std::map<std::string, bool> kept;  // folded names already given to a kept label
    // In the order the program defines them, so the first of two names that differ only in
    // case keeps its name and the new names count down the program.
    std::sort(in_order.begin(), in_order.end(), [](const mcasm::Symbol& a, const mcasm::Symbol& b) {
      return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    int number = 0;
    for (const mcasm::Symbol& symbol : in_order) {
      std::string folded = Folded(symbol.name);
      // crasm folds case and cuts names short; GNU as takes any name but a register's.
      bool clash = crasm && taken[folded] > 1 && kept[folded];
      bool fits = crasm ? symbol.name.size() <= kCrasmLongestLabel && !CrasmReserves(symbol.name)
                        : !GasReserves(symbol.name);
      if (!clash && fits && symbol.name.front() != '.') {
        kept[folded] = true;
        continue;
      }
      std::string fresh;
      do {
        fresh = std::to_string(++number);
        fresh.insert(0, 1, crasm ? 'r' : 'v');  // r1 is a soft register of GNU as
      } while (taken.contains(fresh));
      taken[fresh] = 1;
      renamed_.emplace(std::string(symbol.name), fresh);
    }
  }

  // The name as exported.
  [[nodiscard]] std::string_view Of(std::string_view name) const {
    auto found = renamed_.find(name);
    return found == renamed_.end() ? name : std::string_view(found->second);
  }

  [[nodiscard]] bool Renamed(std::string_view name) const { return renamed_.contains(name); }

 private:
  std::map<std::string, std::string, std::less<>> renamed_;
};

// One line of the output: label, mnemonic, operand, comment.
struct OutLine {
  std::string label;
  std::string mnemonic;
  std::string operand;
  std::string comment;
};

struct Writer {
  const std::vector<mcasm::SourceFile>& files;
  const mcasm::Assembly& assembly;
  const mcasm::Image& image;
  Export flavour;
  Names names;
  std::string out;
  int file = 0;
  int line = 0;
  std::string start;       // the start address as the end directive named it, if it did
  std::uint32_t here = 0;  // the address of the line being written, for "*"
  std::map<std::uint32_t, int> sections;  // for GNU as: how many sections begin at an address
  int section = 0;                        // for GNU as: the sections begun so far
  // For GNU as: the section of each label, from a first writing of the whole export.
  std::map<std::string, int, std::less<>> label_sections;
  const std::map<std::string, int, std::less<>>* known_sections = nullptr;

  [[nodiscard]] bool Crasm() const { return flavour == Export::kCrasm; }
  [[nodiscard]] bool Gas() const { return flavour == Export::kGas; }
  [[nodiscard]] const char* Bytes() const { return Crasm() ? "db" : Gas() ? ".byte" : "fcb"; }
  [[nodiscard]] const char* Words() const { return Crasm() ? "dw" : Gas() ? ".word" : "fdb"; }

  // For GNU as, which places no byte at an address of its own: a section that ld places at
  // address (ld --section-start=.at_XXXX=0xXXXX), one of its own for each run of bytes.
  OutLine Section(std::uint32_t address) {
    char name[32];
    ++section;
    int count = ++sections[address];
    if (count == 1) {
      std::snprintf(name, sizeof name, ".at_%04X", static_cast<unsigned>(address));
    } else {
      std::snprintf(name, sizeof name, ".at_%04X_%d", static_cast<unsigned>(address), count);
    }
    return {"", ".section", std::string(name) + ",\"awx\",@progbits", ""};
  }

  // Writes one line, its fields apart by TABs, its comment as the flavour writes one.
  void Put(const OutLine& l) {
    out += l.label;
    if (Gas() && !l.label.empty() && l.mnemonic != "=") {
      out += ':';
      label_sections[l.label] = section;
    }
    if (!l.mnemonic.empty()) {
      out += '\t';
      out += l.mnemonic;
    }
    if (!l.operand.empty()) {
      out += '\t';
      out += l.operand;
    }
    if (!l.comment.empty()) {
      out += Crasm() || Gas() ? "\t; " : "\t* ";
      out += l.comment;
    }
    out += '\n';
  }

  // Writes a comment line.
  void Comment(std::string_view text) {
    out += Crasm() || Gas() ? ";" : "*";
    out += text;
    out += '\n';
  }

  // Whether a label defined at (in_file, at_line) stands below the line being written.
  [[nodiscard]] bool DefinedLater(const mcasm::Symbol& symbol) const {
    return symbol.file > file || (symbol.file == file && symbol.line >= line);
  }

  // The operand with its labels renamed and its character constants as numbers; sets
  // forward when it names a label defined on this line or below, and numeric when only its
  // value can stand for it: it has hi or lo, or, for crasm, a division.
  std::string Operand(std::string_view text, bool& forward, bool& numeric) const {
    std::string result;
    std::size_t pos = 0;
    if (Gas() && !LabelPlusNumber(text)) numeric = numeric || NamesALabel(text);
    while (pos < text.size()) {
      char c = text[pos];
      std::size_t piece_start = pos;
      if (c == '$' || c == '%' || (c >= '0' && c <= '9')) {
        ++pos;
        while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
        // 1FH and 0x1F are for vornasm alone; GNU as writes $1F and %101 as 0x1F and 0b101.
        if (c >= '0' && c <= '9' &&
            text.substr(piece_start, pos - piece_start).find_first_not_of("0123456789") !=
                std::string_view::npos) {
          numeric = true;
        }
        if (Gas() && c != '$' && c != '%') {
          // A leading 0 makes an octal number there: vornc writes decimals with them.
          std::string_view digits = text.substr(piece_start, pos - piece_start);
          while (digits.size() > 1 && digits.front() == '0' && !numeric) digits.remove_prefix(1);
          result += digits;
        } else if (Gas()) {
          result += c == '$' ? "0x" : "0b";
          result += text.substr(piece_start + 1, pos - piece_start - 1);
        } else {
          result += text.substr(piece_start, pos - piece_start);
        }
      } else if (c == '\'') {
        if (pos + 1 < text.size())
          result += std::to_string(static_cast<unsigned char>(text[pos + 1]));
        pos += 2;
        if (pos < text.size() && text[pos] == '\'') ++pos;
      } else if (mcasm::IsLabelChar(c)) {
        while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
        std::string_view name = text.substr(piece_start, pos - piece_start);
        bool register_x = (name == "x" || name == "X") && piece_start > 0 &&
                          text[piece_start - 1] == ',' && pos == text.size();
        if ((name == "hi" || name == "lo") && pos < text.size() && text[pos] == '(') numeric = true;
        if (name == ".") numeric = true;  // the location counter
        if (const mcasm::Symbol* symbol = assembly.symbols.Find(name);
            symbol != nullptr && !register_x) {
          if (DefinedLater(*symbol)) forward = true;
          if (symbol->kind == mcasm::SymbolKind::kSet)
            numeric = true;  // its value where it is used
          result += names.Of(name);
        } else {
          result += name;
        }
      } else if (c == '*' && (Crasm() || Gas()) && StartsValue(result)) {
        // crasm's first pass takes an operand that holds the location counter for one it
        // does not know yet (an extended address there, a direct one in its second pass), so
        // the export writes the address itself; GNU as has "." for it, the address serves.
        result += Hex(here);
        ++pos;
      } else {
        // crasm divides before it multiplies (2*3/2 is 2 there): a * and / chain only by its value.
        if (c == '/' && (Crasm() || Gas())) numeric = true;
        // The bitwise operators, the shifts, "@" for octal and "<" and ">" for a byte are
        // vornasm's; a "<" or ">" that forces a mode is taken off before.
        if (std::string_view("&|!^~<>@\"").find(c) != std::string_view::npos) numeric = true;
        result += c;
        ++pos;
      }
    }
    return result;
  }

  // Whether the expression is a label alone or with a number added or taken away, all that
  // GNU as relocates across sections (so "b-a" or "2*a" is written as its value).
  static bool LabelPlusNumber(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::size_t pos = 0;
    if (text.empty() || !mcasm::IsLabelChar(text.front()) ||
        (text.front() >= '0' && text.front() <= '9'))
      return false;
    while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
    if (pos == text.size()) return true;
    if (text[pos] != '+' && text[pos] != '-') return false;
    std::string_view number = text.substr(pos + 1);
    bool hex = number.starts_with('$');
    if (hex) number.remove_prefix(1);
    return !number.empty() &&
           number.find_first_not_of(hex ? "0123456789ABCDEFabcdef" : "0123456789") ==
               std::string_view::npos;
  }

  // Whether the expression names a label of the program.
  [[nodiscard]] bool NamesALabel(std::string_view text) const {
    for (std::size_t pos = 0; pos < text.size();) {
      if (text[pos] == '\'') {
        pos += 2;
      } else if (mcasm::IsLabelChar(text[pos]) && !(text[pos] >= '0' && text[pos] <= '9')) {
        std::size_t name_start = pos;
        while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
        if (assembly.symbols.Find(text.substr(name_start, pos - name_start)) != nullptr)
          return true;
      } else {
        ++pos;
      }
    }
    return false;
  }

  // A 16-bit value as "$" (for GNU as "0x") and hexadecimal digits.
  [[nodiscard]] std::string Hex(std::uint32_t value) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, Gas() ? "0x%X" : "$%X", static_cast<unsigned>(value & 0xFFFF));
    return hex;
  }

  // Whether an operand written as far as written so far expects a value next, so that a "*"
  // there is the location counter rather than a product.
  static bool StartsValue(std::string_view written) {
    return written.empty() ||
           std::string_view("#<>(+-*/,&|!^~=").find(written.back()) != std::string_view::npos;
  }

  // The value of an expression, as the assembler found it, in hexadecimal.
  std::string Value(std::string_view text, const LineInfo& info) const {
    return Hex(
        static_cast<std::uint32_t>(mcasm::Evaluate(text, assembly.symbols, info.address).value));
  }

  // An operand as written, or its value when it holds hi or lo.
  std::string Expression(std::string_view text, const LineInfo& info) const {
    bool forward = false;
    bool numeric = false;
    std::string written = Operand(text, forward, numeric);
    return numeric ? Value(text, info) : written;
  }

  // The bytes an instruction put, as data, when crasm would encode it otherwise.
  OutLine AsBytes(const LineInfo& info, std::string label, std::string_view source) const {
    std::string bytes;
    for (std::uint32_t i = 0; i < info.size; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, i == 0 ? "%s%02X" : ",%s%02X", Gas() ? "0x" : "$",
                    image.memory[info.address + i]);
      bytes += hex;
    }
    std::string what(source);
    std::replace(what.begin(), what.end(), '\t', ' ');
    return {std::move(label), Bytes(), bytes, "as bytes: " + what};
  }

  // Whether a data line is written as the plain directives write it: db, dw, fcb, fdb or fcc
  // with a delimiter, texts between apostrophes, no blank outside a text, and no character
  // constant in an expression ('A'+1). Any other is written as its bytes.
  static bool ClassicData(std::string_view directive, std::string_view operand) {
    if (SameWord(directive, "fcc")) {
      std::size_t digits = 0;
      return !mcasm::IsCountedText(operand, digits);
    }
    if (!SameWord(directive, "db") && !SameWord(directive, "fcb") && !SameWord(directive, "dw") &&
        !SameWord(directive, "fdb")) {
      return false;
    }
    for (std::size_t pos = 0; pos < operand.size(); ++pos) {
      char c = operand[pos];
      if (c == ' ' || c == '"') return false;
      if (c != '\'') continue;
      for (++pos; pos < operand.size(); ++pos) {
        if (operand[pos] != '\'') continue;
        if (pos + 1 < operand.size() && operand[pos + 1] == '\'') {
          ++pos;
          continue;
        }
        break;
      }
      if (pos + 1 < operand.size() && operand[pos + 1] != ',') return false;
    }
    return true;
  }

  // Whether c may stand inside a text of fcc (crasm: asc).
  static bool Printable(unsigned char c, bool crasm) {
    return c >= 0x20 && c < 0x7F && !(crasm && (c == '"' || c == '\\'));
  }

  // A text's bytes as fcc (asc) runs of printable characters and fcb (db) bytes.
  void Text(std::string_view bytes, std::vector<OutLine>& lines) const {
    std::string run;
    auto flush = [&] {
      if (run.empty()) return;
      if (Crasm() || Gas()) {
        lines.push_back({"", Gas() ? ".ascii" : "asc", "\"" + run + "\"", ""});
      } else {
        const char delimiter = FccDelimiter(run);
        lines.push_back({"", "fcc", delimiter + run + delimiter, ""});
      }
      run.clear();
    };
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      if (!Printable(byte, Crasm() || Gas())) {
        flush();
        lines.push_back({"", Bytes(), std::to_string(byte), ""});
        continue;
      }
      if (flavour == Export::kMotorola &&
          (run.size() >= kLongestFccRun || TakesLastDelimiter(run, c)))
        flush();
      run += c;
    }
    flush();
  }

  // The items of db or dw: texts between apostrophes ('' for one) and expressions.
  void Data(std::string_view operand, bool words, const LineInfo& info,
            std::vector<OutLine>& lines) const {
    std::size_t pos = 0;
    std::string items;
    auto flush = [&] {
      if (!items.empty()) lines.push_back({"", words ? Words() : Bytes(), items, ""});
      items.clear();
    };
    while (pos < operand.size()) {
      if (!words && operand[pos] == '\'') {
        std::string bytes;
        ++pos;
        while (pos < operand.size()) {
          if (operand[pos] == '\'' && !(pos + 1 < operand.size() && operand[pos + 1] == '\''))
            break;
          bytes += operand[pos];
          pos += operand[pos] == '\'' ? 2 : 1;
        }
        ++pos;
        flush();
        Text(bytes, lines);
      } else {
        std::size_t comma = std::min(operand.find(',', pos), operand.size());
        if (!items.empty()) items += ',';
        items += Expression(operand.substr(pos, comma - pos), info);
        pos = comma;
      }
      if (pos < operand.size() && operand[pos] == ',') ++pos;
    }
    flush();
  }

  // An instruction; as its bytes when crasm would choose another mode.
  void Instruction(const LineFields& fields, const LineInfo& info, std::string_view source,
                   std::vector<OutLine>& lines) {
    // The table's name: "LDA A" and the synonyms (bhs, lsla) are written as ldaa, bcc, asla.
    std::string mnemonic = fields.word.instruction != nullptr
                               ? std::string(fields.word.instruction->mnemonic)
                               : Folded(fields.mnemonic);
    if (info.service) {
      lines.push_back({"", "swi", "", ""});
      lines.push_back({"", Bytes(), Expression(fields.operand, info), ""});
      return;
    }
    std::string_view operand = fields.operand;
    if (info.mode == Mode::kIndexed) {
      // The offset before ",X" (none for X alone); a "<" or ">" in it takes a byte.
      std::string_view offset =
          operand.size() >= 2 ? operand.substr(0, operand.size() - 2) : std::string_view();
      lines.push_back({"", mnemonic, (offset.empty() ? "" : Expression(offset, info)) + ",x", ""});
      return;
    }
    bool forward = false;
    bool numeric = false;
    bool forced = !operand.empty() && (operand.front() == '<' || operand.front() == '>');
    bool marked = forced && flavour == Export::kMotorola;  // crasm and GNU as lack "<" and ">"
    std::string text = Operand(forced && !marked ? operand.substr(1) : operand, forward, numeric);
    if (numeric) {
      std::string_view inner = operand.substr(forced ? 1 : 0);
      bool immediate = !inner.empty() && inner.front() == '#';
      text = (marked ? std::string(1, operand.front()) : "") + (immediate ? "#" : "") +
             Value(immediate ? inner.substr(1) : inner, info);
    }
    if (Gas() && info.mode == Mode::kRelative) {
      // GNU as and ld place a branch to a label of another section, or to one that "=" gave
      // a value, a byte or a section off (and "." in its operand is no help): such a branch
      // is written as its bytes.
      auto target = known_sections->find(text);
      if (target == known_sections->end() || target->second != section) {
        lines.push_back(AsBytes(info, "", source));
        return;
      }
    }
    if (Gas()) {
      // GNU as takes an address for extended unless "*" marks it direct.
      lines.push_back({"", mnemonic, (info.mode == Mode::kDirect ? "*" : "") + text, ""});
      return;
    }
    std::uint32_t address =
        info.size == 3 ? image.memory[info.address + 1] << 8 | image.memory[info.address + 2] : 0;
    bool extended_low = info.mode == Mode::kExtended && address < 0x100;
    if (Crasm() && (extended_low || (info.mode == Mode::kDirect && forward))) {
      lines.push_back(AsBytes(info, "", source));
      return;
    }
    // An address below $100 that was extended only because it was not yet known must stay so.
    if (!Crasm() && extended_low && !forced) text = ">" + text;
    lines.push_back({"", mnemonic, text, ""});
  }

  // The lines that one source line becomes; its label goes on the first of them.
  void Line(std::string_view source, const LineInfo& info) {
    LineFields fields;
    mcasm::ReadLineFields(source, fields);
    if (fields.mnemonic_in_column_one) {
      // The assembler read the word as a label where an operand uses it.
      std::string_view word = fields.mnemonic.substr(0, fields.mnemonic.find(' '));
      const mcasm::Symbol* symbol = assembly.symbols.Find(word);
      if (symbol != nullptr && symbol->file == file && symbol->line == line)
        mcasm::ReadLineFields(source, fields, true);
    }
    here = info.address;
    if (fields.word.directive == mcasm::Directive::kInclude && info.kind == LineKind::kNothing) {
      Included(mcasm::IncludedPath(files[static_cast<std::size_t>(file)].name, fields.operand));
      return;
    }
    bool set = info.kind == LineKind::kEqu && SameWord(fields.mnemonic, "set");
    if (info.kind == LineKind::kSkipped || (set && flavour != Export::kMotorola)) {
      // Left out by conditional assembly, or a set, which crasm and GNU as lack: its uses
      // are written as their values.
      std::string text(1, ' ');
      Comment(text.append(source));
      return;
    }
    if (set) {
      Put({std::string(names.Of(fields.label)), "set", Hex(info.value), ""});
      return;
    }
    std::vector<OutLine> lines;
    std::string_view directive = fields.mnemonic;
    std::string_view operand = fields.operand;
    if (source.empty() || (fields.label.empty() && directive.empty())) {
      if (source.find_first_not_of(" \t") == std::string_view::npos) {
        out += '\n';
      } else {
        Comment(source.substr(1));
      }
      return;
    }
    switch (info.kind) {
      case LineKind::kInstruction:
        Instruction(fields, info, source, lines);
        break;
      case LineKind::kData:
        if (!ClassicData(directive, operand)) {
          lines.push_back(AsBytes(info, "", source));
        } else if (SameWord(directive, "fcc")) {
          Text(operand.substr(1, operand.size() - 2), lines);
        } else {
          Data(operand, SameWord(directive, "dw") || SameWord(directive, "fdb"), info, lines);
        }
        break;
      case LineKind::kReserve:
        // crasm's ds puts zeros: a gap is the location counter moved on.
        lines.push_back(Crasm() ? OutLine{"", "* = * +", Expression(operand, info), ""}
                        : Gas() ? Section(info.address + info.size)
                                : OutLine{"", "rmb", Expression(operand, info), ""});
        break;
      case LineKind::kEqu:
        lines.push_back({"", Gas() ? "=" : "equ", Expression(operand, info), ""});
        break;
      case LineKind::kOrg:
        lines.push_back(Crasm() ? OutLine{"", "* =", Expression(operand, info), ""}
                        : Gas() ? Section(info.value)
                                : OutLine{"", "org", Expression(operand, info), ""});
        if (fields.label == "*") fields.label = {};  // "* = EXPR"
        break;
      case LineKind::kEnd:
        // One end closes the export, after the last file; it names the start address.
        if (info.has_value) start = Expression(operand, info);
        if (file + 1 < static_cast<int>(files.size()))
          Comment(" end of " + files[static_cast<std::size_t>(file)].name);
        break;
      default:
        break;
    }
    if (!fields.label.empty()) {
      std::string label(names.Of(fields.label));
      // crasm takes a label alone, or before "* =", only as "NAME = VALUE"; and "NAME = *"
      // is a value its first pass does not know (see Operand), so the value is written. For
      // GNU as a label before a new section is its value too.
      if (lines.empty() || (Crasm() && lines.front().mnemonic.starts_with("*")) ||
          (Gas() && lines.front().mnemonic == ".section")) {
        const mcasm::Symbol* symbol = assembly.symbols.Find(fields.label);
        lines.insert(lines.begin(),
                     Crasm() || (Gas() && !lines.empty())
                         ? OutLine{"", "=", Hex(symbol != nullptr ? symbol->value : here), ""}
                         : OutLine{});
      }
      lines.front().label = label;
      if (names.Renamed(fields.label)) lines.front().comment = "was " + std::string(fields.label);
    }
    for (const OutLine& l : lines) Put(l);
    if (info.kind == LineKind::kNothing) Used();
  }

  // The lines of the macro's use on the line being written, if it is one, in its place.
  void Used() {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i].use_file == file && files[i].use_line == line) {
        Inside(i);
        return;
      }
    }
  }

  // An included file's lines, where the include stands.
  void Included(const std::string& path) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i].included && files[i].name == path) {
        Inside(i);
        return;
      }
    }
  }

  // The lines of file i where the line being written stands, then a comment that closes them.
  void Inside(std::size_t i) {
    int outer_file = file;
    int outer_line = line;
    file = static_cast<int>(i);
    File(files[i]);
    Comment(" end of " + files[i].name);
    file = outer_file;
    line = outer_line;
  }

  // Exports one file's lines up to its end.
  void File(const mcasm::SourceFile& source) {
    Comment(" " + source.name);
    const std::vector<LineInfo>& infos = assembly.lines[static_cast<std::size_t>(file)];
    for (line = 1; line <= static_cast<int>(source.lines.size()); ++line) {
      const LineInfo& info = infos[static_cast<std::size_t>(line - 1)];
      if (info.kind == LineKind::kUnread) break;
      Line(source.lines[static_cast<std::size_t>(line - 1)], info);
    }
  }
};

// Writes the whole program.
void WriteAll(Writer& writer) {
  const Export flavour = writer.flavour;
  // The assembler's location counter starts at its default origin until an org moves it.
  char origin[8];
  std::snprintf(origin, sizeof origin, "$%04X", static_cast<unsigned>(mcasm::kDefaultOrigin));
  if (flavour == Export::kGas) {
    writer.Put(writer.Section(mcasm::kDefaultOrigin));
  } else {
    writer.out += flavour == Export::kCrasm ? "\tcpu\t6800\n\t* =\t" : "\torg\t";
    writer.out += origin;
    writer.out += '\n';
  }
  // The names the command line defined, as the program's first lines.
  for (const mcasm::Symbol& symbol : writer.assembly.symbols.All()) {
    if (symbol.file < 0) {
      writer.Put({std::string(writer.names.Of(symbol.name)), flavour == Export::kGas ? "=" : "equ",
                  writer.Hex(symbol.value), "-D"});
    }
  }
  const std::vector<mcasm::SourceFile>& files = writer.files;
  for (writer.file = 0; writer.file < static_cast<int>(files.size()); ++writer.file) {
    if (!files[static_cast<std::size_t>(writer.file)].included)
      writer.File(files[static_cast<std::size_t>(writer.file)]);
  }
  if (flavour != Export::kMotorola) {
    writer.Comment(writer.start.empty() ? " end" : " end " + writer.start);
  } else {
    writer.Put({"", "end", writer.start, ""});
  }
}

}  // namespace

std::string WriteExport(const std::vector<mcasm::SourceFile>& files,
                        const mcasm::Assembly& assembly, const mcasm::Image& image,
                        Export flavour) {
  std::map<std::string, int, std::less<>> label_sections;
  if (flavour == Export::kGas) {
    // A first writing finds the section of each label, for the branches to labels below.
    Writer first{
        files, assembly, image, flavour,        Names(assembly.symbols, flavour), {}, 0, 0, {}, 0,
        {},    0,        {},    &label_sections};
    WriteAll(first);
    label_sections = std::move(first.label_sections);
  }
  Writer writer{
      files, assembly, image, flavour,        Names(assembly.symbols, flavour), {}, 0, 0, {}, 0,
      {},    0,        {},    &label_sections};
  WriteAll(writer);
  return writer.out;
}

}  // namespace vornasm
