#include "vornasm/reports.h"

#include <algorithm>
#include <cstdio>

#include "asm/line_fields.h"

namespace vornasm {

namespace {

using mcasm::LineInfo;
using mcasm::LineKind;
using mcasm::Symbol;
using mcasm::SymbolKind;

constexpr std::uint32_t kBytesPerRow = 4;

// The listing's columns in front of the source: the address ("%04X  "), up to four bytes
// ("12 34 56 78" and a blank), the cycles ("  %3u") and the line number ("  %5d  ").
constexpr std::size_t kAddressWidth = 6;
constexpr int kBytesWidth = 11;
constexpr std::size_t kCyclesWidth = 5;
constexpr std::size_t kLineWidth = 9;
constexpr std::size_t kSourceColumn = kAddressWidth + kBytesWidth + kCyclesWidth + kLineWidth;

// Appends printf-formatted text of up to 127 characters.
void Append(std::string& out, const char* format, auto... values) {
  char text[128];
  int length = std::snprintf(text, sizeof text, format, values...);
  out.append(text, static_cast<std::size_t>(std::min<int>(length, sizeof text - 1)));
}

// The bytes column: up to four bytes from address.
void PutBytes(std::string& out, const mcasm::Image& image, std::uint32_t address,
              std::uint32_t count) {
  std::string bytes;
  for (std::uint32_t i = 0; i < count; ++i)
    Append(bytes, i == 0 ? "%02X" : " %02X", image.memory[address + i]);
  Append(out, "%-*s", kBytesWidth, bytes.c_str());
}

// Whether the address column shows where the line stands; else it shows the value the line
// gives, or nothing.
bool HasAddress(const LineInfo& info, bool has_label) {
  switch (info.kind) {
    case LineKind::kInstruction:
    case LineKind::kData:
    case LineKind::kReserve:
      return true;
    case LineKind::kNothing:
      return has_label;
    default:
      return false;
  }
}

// One line of the listing: its address or value, its first bytes, cycles, number and text, then
// a row for each further four bytes.
void ListLine(std::string& out, const mcasm::Image& image, const LineInfo& info, int number,
              std::string_view text, bool has_label) {
  bool shows_bytes = info.kind == LineKind::kInstruction || info.kind == LineKind::kData;
  std::uint32_t first_row = shows_bytes ? std::min(info.size, kBytesPerRow) : 0;
  if (HasAddress(info, has_label)) {
    Append(out, "%04X  ", info.address & 0xFFFF);
  } else if (info.kind == LineKind::kEqu || info.kind == LineKind::kOrg ||
             (info.kind == LineKind::kEnd && info.has_value)) {
    Append(out, "%04X %c", info.value, info.kind == LineKind::kEqu ? '=' : ' ');
  } else {
    out.append(kAddressWidth, ' ');
  }
  PutBytes(out, image, info.address, first_row);
  if (info.kind == LineKind::kInstruction) {
    Append(out, "  %3u", static_cast<unsigned>(info.cycles));
  } else {
    out.append(kCyclesWidth, ' ');
  }
  Append(out, "  %5d  ", number);
  out.append(text);
  out.push_back('\n');
  for (std::uint32_t done = first_row; done < (shows_bytes ? info.size : 0); done += kBytesPerRow) {
    Append(out, "%04X  ", (info.address + done) & 0xFFFF);
    PutBytes(out, image, info.address + done, std::min(info.size - done, kBytesPerRow));
    while (out.back() == ' ') out.pop_back();
    out.push_back('\n');
  }
}

// Whether the symbol is a label of vornc's run-time library.
bool IsLibrary(const Symbol& symbol) {
  return symbol.kind == SymbolKind::kCode && symbol.name.starts_with("lib_");
}

// What defined the symbol, as the map names it.
const char* KindName(const Symbol& symbol) {
  if (IsLibrary(symbol)) return "library";
  switch (symbol.kind) {
    case SymbolKind::kStorage:
      return "data";
    case SymbolKind::kEqu:
      return "equ";
    case SymbolKind::kSet:
      return "set";
    default:
      return "code";
  }
}

// The width of the map's name column: the longest name, at least 4.
std::size_t LongestName(const std::vector<Symbol>& symbols) {
  std::size_t longest = 4;
  for (const Symbol& symbol : symbols) longest = std::max(longest, symbol.name.size());
  return longest;
}

void SymbolLine(std::string& out, const std::vector<mcasm::SourceFile>& files, const Symbol& symbol,
                std::size_t width, bool value_first) {
  std::string name(symbol.name);
  name.resize(width, ' ');
  if (value_first) {
    Append(out, "$%04X  ", symbol.value);
    out += name;
  } else {
    out += name;
    Append(out, "  $%04X", symbol.value);
  }
  Append(out, "  %-7s  ", KindName(symbol));
  if (symbol.file < 0) {
    out += "-D\n";  // given on the command line
    return;
  }
  out += files[static_cast<std::size_t>(symbol.file)].name;
  Append(out, ":%d\n", symbol.line);
}

// The symbols that a line defines, sorted by name.
std::vector<Symbol> Defined(const mcasm::Assembly& assembly) {
  std::vector<Symbol> symbols;
  for (const Symbol& symbol : assembly.symbols.All()) {
    if (symbol.defined) symbols.push_back(symbol);
  }
  return symbols;
}

// A file's heading in the listing: its name, and the name and the title that its first nam
// and ttl give the program ("FILE  NAME  TITLE").
std::string Heading(const mcasm::SourceFile& file, const std::vector<LineInfo>& infos) {
  std::string_view name;
  std::string_view title;
  for (std::size_t i = 0; i < file.lines.size() && (name.empty() || title.empty()); ++i) {
    if (infos[i].kind != LineKind::kNothing) continue;
    std::string_view text = file.lines[i];
    mcasm::LineFields fields;
    mcasm::ReadLineFields(text, fields);
    if (fields.word.directive != mcasm::Directive::kListing) continue;
    if (name.empty() && mcasm::SameWord(fields.mnemonic, "nam")) name = fields.operand;
    if (title.empty() && mcasm::SameWord(fields.mnemonic, "ttl")) {
      // The title is the rest of the line, blanks and all.
      std::size_t after =
          static_cast<std::size_t>(fields.mnemonic.data() - text.data()) + fields.mnemonic.size();
      title = text.substr(after);
      title.remove_prefix(std::min(title.find_first_not_of(" \t"), title.size()));
      title.remove_suffix(title.size() - (title.find_last_not_of(" \t") + 1));
    }
  }
  std::string heading = file.name;
  if (!name.empty()) heading.append("  ").append(name);
  if (!title.empty()) heading.append("  ").append(title);
  return heading;
}

}  // namespace

std::string WriteListing(const std::vector<mcasm::SourceFile>& files,
                         const mcasm::Assembly& assembly, const mcasm::Image& image) {
  return WriteListing(files, assembly, image, BasicListing{});
}

std::string WriteListing(const std::vector<mcasm::SourceFile>& files,
                         const mcasm::Assembly& assembly, const mcasm::Image& image,
                         const BasicListing& basic) {
  std::int64_t shown = 0;
  std::string out;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::vector<LineInfo>& infos = assembly.lines[f];
    out += Heading(files[f], infos);
    out += "\n\nADDR  BYTES          CYC   LINE  SOURCE\n";
    for (std::size_t i = 0; i < files[f].lines.size(); ++i) {
      std::string_view text = files[f].lines[i];
      bool has_label = !text.empty() && text.front() != ' ' && text.front() != '\t' &&
                       text.front() != '*' && text.front() != ';';
      const std::int64_t source_line =
          f == 0 && i < basic.of_assembly_line.size() ? basic.of_assembly_line[i] : 0;
      if (source_line != 0 && source_line != shown) {
        out.append(kSourceColumn, ' ');
        out += "* " + basic.file + ":" + std::to_string(source_line) + ": ";
        out += basic.texts[static_cast<std::size_t>(source_line - 1)];
        out += '\n';
        shown = source_line;
      }
      ListLine(out, image, infos[i], static_cast<int>(i + 1), text, has_label);
    }
    out += "\n";
  }
  std::vector<Symbol> symbols = Defined(assembly);
  Append(out, "Symbols: %zu\n\n", symbols.size());
  std::size_t width = LongestName(symbols);
  for (const Symbol& symbol : symbols) SymbolLine(out, files, symbol, width, false);
  return out;
}

std::string WriteSymbolMap(const std::vector<mcasm::SourceFile>& files,
                           const mcasm::Assembly& assembly) {
  std::vector<Symbol> symbols = Defined(assembly);
  std::size_t width = LongestName(symbols);
  std::string out = "By name\n\n";
  for (const Symbol& symbol : symbols) SymbolLine(out, files, symbol, width, false);
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
  out += "\nBy address\n\n";
  for (const Symbol& symbol : symbols) SymbolLine(out, files, symbol, width, true);
  return out;
}

}  // namespace vornasm
