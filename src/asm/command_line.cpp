#include "asm/command_line.h"

namespace mcasm {

namespace {

// The value of a hexadecimal digit, or 99 for a character that is none.
unsigned DigitOf(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 99;
}

}  // namespace

bool ReadCommandNumber(std::string_view text, unsigned limit, unsigned& value) {
  unsigned base = 10;
  if (text.starts_with("$")) {
    text.remove_prefix(1);
    base = 16;
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // Eight digits of either base fit in 32 bits, so the sum below cannot wrap.
  if (text.empty() || text.size() > 8) return false;
  unsigned read = 0;
  for (char c : text) {
    unsigned digit = DigitOf(c);
    if (digit >= base) return false;
    read = read * base + digit;
  }
  if (read > limit) return false;
  value = read;
  return true;
}

bool OptionValue(int argc, const char* const* argv, int& i, std::string_view name,
                 std::string_view& value) {
  std::string_view arg = argv[i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 == argc) return false;
  value = argv[++i];
  return true;
}

}  // namespace mcasm
