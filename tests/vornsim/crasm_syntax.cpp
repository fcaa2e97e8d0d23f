/*
 * Two one-way text passes sit here: ToCrasm rewrites an assembly listing line by line, and
 * ReadSRecords decodes S1 records into a map from address to byte. ToCrasm hands each line to
 * Line, which splits it at its tabs and sends operands through Operand, or through DataBytes and
 * Text for db. One Names table is shared by reference through that whole path, so a name gets the
 * same replacement wherever it occurs. The two passes share no state.
 */
#include "crasm_syntax.h"

#include <cstdio>
#include <vector>

namespace vornsim_testing {

namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The crasm name of each vornc name, in the order the names first appear.
class Names {
 public:
  // Numbers start at 1 and follow the order of first lookup. An unseen name leaves number one past
  // the end, which is its index once appended. The comparison is case-sensitive, so names
  // differing only in case get different numbers.
  std::string Of(std::string_view name) {
    std::size_t number = 1;
    while (number <= names_.size() && names_[number - 1] != name) ++number;
    if (number > names_.size()) names_.emplace_back(name);
    std::string crasm_name = "q";
    crasm_name += std::to_string(number);
    return crasm_name;
  }

 private:
  std::vector<std::string> names_;
};

// Rewrites the names in an operand; numbers and operators stay as they are.
std::string Operand(std::string_view operand, Names& names) {
  std::string result;
  std::size_t pos = 0;
  while (pos < operand.size()) {
    char c = operand[pos];
    std::size_t start = pos;
    if (IsNameStart(c)) {
      while (pos < operand.size() && IsNameChar(operand[pos])) ++pos;
      result += names.Of(operand.substr(start, pos - start));
    } else if (c == '$' || (c >= '0' && c <= '9')) {
      // Steps over the first character by hand because '$' is not a name character. Taking the
      // following letters along keeps the hexadecimal digits of $0A from being renamed.
      ++pos;
      while (pos < operand.size() && IsNameChar(operand[pos])) ++pos;
      result += operand.substr(start, pos - start);
    } else {
      result += c;
      ++pos;
    }
  }
  return result;
}

bool FitsCrasmString(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// One vornc text (between its apostrophes, '' for one) as asc lines and db lines.
std::string Text(std::string_view text) {
  std::string lines;
  std::string run;
  // Must run before a db line is added, or the bytes would leave their order.
  auto flush = [&] {
    if (!run.empty()) lines += "\tasc \"" + run + "\"\n";
    run.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\'') ++i;  // the second apostrophe of a pair
    if (FitsCrasmString(c)) {
      run += static_cast<char>(c);
    } else {
      flush();
      lines += "\tdb " + std::to_string(c) + "\n";
    }
  }
  flush();
  return lines;
}

// The operand of db: texts in apostrophes and numbers, separated by commas.
std::string DataBytes(std::string_view operand, Names& names) {
  std::string lines;
  std::size_t pos = 0;
  while (pos < operand.size()) {
    if (operand[pos] == '\'') {
      std::size_t end = pos + 1;  // the closing apostrophe
      while (end < operand.size()) {
        if (operand[end] == '\'' && (end + 1 == operand.size() || operand[end + 1] != '\'')) break;
        // A doubled apostrophe is stepped over as a pair, so in 'it''s' the search ends at the
        // last apostrophe, not at the third character of the text.
        end += operand[end] == '\'' ? 2 : 1;
      }
      lines += Text(operand.substr(pos + 1, end - pos - 1));
      pos = end + 1;
    } else {
      std::size_t comma = operand.find(',', pos);
      if (comma == std::string_view::npos) comma = operand.size();
      lines += "\tdb " + Operand(operand.substr(pos, comma - pos), names) + "\n";
      // Leaves pos on the comma, which the shared step below skips after either kind of item.
      pos = comma;
    }
    if (pos < operand.size() && operand[pos] == ',') ++pos;
  }
  return lines;
}

std::string Line(std::string_view line, Names& names) {
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    if (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line.empty() ? "" : names.Of(line) + " = *\n";
  }
  std::string result = tab > 0 ? names.Of(line.substr(0, tab)) + " = *\n" : "";
  std::string_view rest = line.substr(tab + 1);
  std::size_t second = rest.find('\t');
  // Without a second tab, second is npos and substr takes the whole rest as the mnemonic.
  std::string_view mnemonic = rest.substr(0, second);
  std::string_view operand = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  // A label in front of end is still kept.
  if (mnemonic == "end") return result;
  if (mnemonic == "db") return result + DataBytes(operand, names);
  if (mnemonic == "int") return result + "\tswi\n\tdb " + std::string(operand) + "\n";
  result += '\t';
  result += mnemonic;
  if (!operand.empty()) {
    result += ' ';
    result += Operand(operand, names);
  }
  result += '\n';
  return result;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte written as two hexadecimal digits at pos, or -1.
int HexByte(std::string_view text, std::size_t pos) {
  if (pos + 1 >= text.size() || HexValue(text[pos]) < 0 || HexValue(text[pos + 1]) < 0) return -1;
  return HexValue(text[pos]) * 16 + HexValue(text[pos + 1]);
}

}  // namespace

std::string ToCrasm(std::string_view vornc_text) {
  // Lives for the whole text, so a jump ahead to startup can claim q1 before the label line
  // defines it.
  Names names;
  std::string result = "\tcpu 6800\n\t* = $0100\n";
  std::size_t start = 0;
  while (start < vornc_text.size()) {
    std::size_t end = vornc_text.find('\n', start);
    if (end == std::string_view::npos) end = vornc_text.size();
    std::string_view line = vornc_text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    result += Line(line, names);
    start = end + 1;
  }
  return result;
}

std::string ReadSRecords(std::string_view text, std::map<std::uint32_t, std::uint8_t>& bytes) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view record = text.substr(start, end - start);
    if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
    start = end + 1;
    if (!record.starts_with("S1")) continue;
    int count = HexByte(record, 2);
    // The count covers two address bytes, the data and the checksum, hence at least 3. With one
    // data byte it is 4, and the record has 4 + 2 * 4 = 12 characters. A HexByte result of -1
    // fails here too.
    if (count < 3 || record.size() != 4 + 2 * static_cast<std::size_t>(count)) return "bad record " + std::string(record);
    unsigned sum = 0;
    // Adds the count byte and everything after it, checksum included. In S10401007E7C, 04 + 01 +
    // 00 + 7E + 7C gives FF.
    for (int i = 0; i < count + 1; ++i) sum += static_cast<unsigned>(HexByte(record, 2 + 2 * i));
    if ((sum & 0xFF) != 0xFF) return "bad checksum in " + std::string(record);
    std::uint32_t address = static_cast<std::uint32_t>(HexByte(record, 4) << 8 | HexByte(record, 6));
    // Data starts at character 8. A later record overwrites an address already present, and bytes
    // stored before a bad record stay in the map.
    for (int i = 0; i < count - 3; ++i) bytes[address + i] = static_cast<std::uint8_t>(HexByte(record, 8 + 2 * i));
  }
  return "";
}

}  // namespace vornsim_testing
