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
  if (kFccDelimiters.find(c) == std::string_view::npos || run.find(c) != std::string_view::npos) return false;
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
      "a",     "b",     "x",    "s",     "sp",    "pc",   "cc",    "ccr",  "cpu",  "output", "code",
      "dummy", "equ",   "db",   "dw",    "dl",    "ddb",  "asc",   "ds",   "align", "if",    "else",
      "endc",  "macro", "endm", "exitm", "include", "list", "page", "skip", "addr", "bit",   "end",
      "org",   "fcb",   "fdb",  "fcc",   "rmb",   "int",  "even",  "odd",  "nam",  "title", "mlist",
      "clist", "ilist", "fail", "scode", "hex",
  };
  std::string folded = Folded(name);
  for (std::string_view word : kWords) {
    if (folded == word) return true;
  }
  return mcasm::FindInstruction(name) != nullptr;
}

// The exported name of each label that must change, and the comment-worthy original.
class Names {
 public:
  Names(const mcasm::SymbolTable& symbols, Export flavour) {
    if (flavour != Export::kCrasm) return;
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
      bool clash = taken[folded] > 1 && kept[folded];
      if (!clash && symbol.name.size() <= kCrasmLongestLabel && symbol.name.front() != '.' &&
          !CrasmReserves(symbol.name)) {
        kept[folded] = true;
        continue;
      }
      std::string fresh;
      do {
        fresh = std::to_string(++number);
        fresh.insert(0, 1, 'r');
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
  std::string start;  // the start address as the end directive named it, if it did

  [[nodiscard]] bool Crasm() const { return flavour == Export::kCrasm; }
  [[nodiscard]] const char* Bytes() const { return Crasm() ? "db" : "fcb"; }
  [[nodiscard]] const char* Words() const { return Crasm() ? "dw" : "fdb"; }

  // Writes one line, its fields apart by TABs, its comment as the flavour writes one.
  void Put(const OutLine& l) {
    out += l.label;
    if (!l.mnemonic.empty()) {
      out += '\t';
      out += l.mnemonic;
    }
    if (!l.operand.empty()) {
      out += '\t';
      out += l.operand;
    }
    if (!l.comment.empty()) {
      out += Crasm() ? "\t; " : "\t* ";
      out += l.comment;
    }
    out += '\n';
  }

  // Writes a comment line.
  void Comment(std::string_view text) {
    out += Crasm() ? ";" : "*";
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
    while (pos < text.size()) {
      char c = text[pos];
      std::size_t piece_start = pos;
      if (c == '$' || c == '%' || (c >= '0' && c <= '9')) {
        ++pos;
        while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
        result += text.substr(piece_start, pos - piece_start);
      } else if (c == '\'') {
        if (pos + 1 < text.size()) result += std::to_string(static_cast<unsigned char>(text[pos + 1]));
        pos += 2;
        if (pos < text.size() && text[pos] == '\'') ++pos;
      } else if (mcasm::IsLabelChar(c)) {
        while (pos < text.size() && mcasm::IsLabelChar(text[pos])) ++pos;
        std::string_view name = text.substr(piece_start, pos - piece_start);
        bool register_x = (name == "x" || name == "X") && piece_start > 0 && text[piece_start - 1] == ',' && pos == text.size();
        if ((name == "hi" || name == "lo") && pos < text.size() && text[pos] == '(') numeric = true;
        if (const mcasm::Symbol* symbol = assembly.symbols.Find(name); symbol != nullptr && !register_x) {
          if (DefinedLater(*symbol)) forward = true;
          result += names.Of(name);
        } else {
          result += name;
        }
      } else {
        // crasm divides before it multiplies (2*3/2 is 2 there): a * and / chain only by its value.
        if (c == '/' && flavour == Export::kCrasm) numeric = true;
        result += c;
        ++pos;
      }
    }
    return result;
  }

  // The value of an expression, as the assembler found it, in hexadecimal.
  std::string Value(std::string_view text, const LineInfo& info) const {
    mcasm::ExpressionValue value = mcasm::Evaluate(text, assembly.symbols, info.address);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(value.value & 0xFFFF));
    return hex;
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
      std::snprintf(hex, sizeof hex, i == 0 ? "$%02X" : ",$%02X", image.memory[info.address + i]);
      bytes += hex;
    }
    std::string what(source);
    std::replace(what.begin(), what.end(), '\t', ' ');
    return {std::move(label), Bytes(), bytes, "as bytes: " + what};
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
      if (Crasm()) {
        lines.push_back({"", "asc", "\"" + run + "\"", ""});
      } else {
        const char delimiter = FccDelimiter(run);
        lines.push_back({"", "fcc", delimiter + run + delimiter, ""});
      }
      run.clear();
    };
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      if (!Printable(byte, Crasm())) {
        flush();
        lines.push_back({"", Bytes(), std::to_string(byte), ""});
        continue;
      }
      if (!Crasm() && (run.size() >= kLongestFccRun || TakesLastDelimiter(run, c))) flush();
      run += c;
    }
    flush();
  }

  // The items of db or dw: texts between apostrophes ('' for one) and expressions.
  void Data(std::string_view operand, bool words, const LineInfo& info, std::vector<OutLine>& lines) const {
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
          if (operand[pos] == '\'' && !(pos + 1 < operand.size() && operand[pos + 1] == '\'')) break;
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
  void Instruction(const LineFields& fields, const LineInfo& info, std::string_view source, std::vector<OutLine>& lines) {
    std::string mnemonic = Folded(fields.mnemonic);
    if (info.service) {
      lines.push_back({"", "swi", "", ""});
      lines.push_back({"", Bytes(), Expression(fields.operand, info), ""});
      return;
    }
    std::string_view operand = fields.operand;
    bool forward = false;
    bool numeric = false;
    bool forced = !operand.empty() && (operand.front() == '<' || operand.front() == '>');
    std::string text = Operand(Crasm() && forced ? operand.substr(1) : operand, forward, numeric);
    if (numeric) {
      std::string_view inner = operand.substr(forced ? 1 : 0);
      bool immediate = !inner.empty() && inner.front() == '#';
      text = (forced && !Crasm() ? std::string(1, operand.front()) : "") + (immediate ? "#" : "") +
             Value(immediate ? inner.substr(1) : inner, info);
    }
    std::uint32_t address = info.size == 3 ? image.memory[info.address + 1] << 8 | image.memory[info.address + 2] : 0;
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
        if (SameWord(directive, "fcc")) {
          Text(operand.substr(1, operand.size() - 2), lines);
        } else {
          Data(operand, SameWord(directive, "dw") || SameWord(directive, "fdb"), info, lines);
        }
        break;
      case LineKind::kReserve:
        lines.push_back(Crasm() ? OutLine{"", "* = * +", Expression(operand, info), ""}
                                : OutLine{"", "rmb", Expression(operand, info), ""});
        break;
      case LineKind::kEqu:
        lines.push_back({"", "equ", Expression(operand, info), ""});
        break;
      case LineKind::kOrg:
        lines.push_back(Crasm() ? OutLine{"", "* =", Expression(operand, info), ""}
                                : OutLine{"", "org", Expression(operand, info), ""});
        break;
      case LineKind::kEnd:
        // One end closes the export, after the last file; it names the start address.
        if (info.has_value) start = Expression(operand, info);
        if (file + 1 < static_cast<int>(files.size())) Comment(" end of " + files[static_cast<std::size_t>(file)].name);
        break;
      default:
        break;
    }
    if (!fields.label.empty()) {
      std::string label(names.Of(fields.label));
      // crasm takes a label alone, or before "* =", only as "NAME = *".
      if (lines.empty() || (Crasm() && lines.front().mnemonic.starts_with("*"))) {
        lines.insert(lines.begin(), Crasm() ? OutLine{"", "=", "*", ""} : OutLine{});
      }
      lines.front().label = label;
      if (names.Renamed(fields.label)) lines.front().comment = "was " + std::string(fields.label);
    }
    for (const OutLine& l : lines) Put(l);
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

}  // namespace

std::string WriteExport(const std::vector<mcasm::SourceFile>& files, const mcasm::Assembly& assembly,
                        const mcasm::Image& image, Export flavour) {
  Writer writer{files, assembly, image, flavour, Names(assembly.symbols, flavour), {}, 0, 0, {}};
  // The assembler's location counter starts at its default origin until an org moves it.
  char origin[8];
  std::snprintf(origin, sizeof origin, "$%04X", static_cast<unsigned>(mcasm::kDefaultOrigin));
  writer.out += flavour == Export::kCrasm ? "\tcpu\t6800\n\t* =\t" : "\torg\t";
  writer.out += origin;
  writer.out += '\n';
  for (writer.file = 0; writer.file < static_cast<int>(files.size()); ++writer.file) {
    writer.File(files[static_cast<std::size_t>(writer.file)]);
  }
  if (flavour == Export::kCrasm) {
    writer.Comment(writer.start.empty() ? " end" : " end " + writer.start);
  } else {
    writer.Put({"", "end", writer.start, ""});
  }
  return writer.out;
}

}  // namespace vornasm
