// The rewrite rules: each a pattern of consecutive lines, the lines that replace them, and the
// conditions under which that keeps the program. The table is in rules.cpp; rewrite.cpp
// applies it.
//
// A pattern line is "mnemonic operand", where the operand is written out or holds one
// placeholder: "{a}" matches a word operand, a word variable or "#literal"; "#{a}" a literal
// only ("#{k}" and "#{z}" are literals that conditions test); "{t}" and "{m}" a variable; "{s}" a
// label. A placeholder that comes twice matches the same text twice. In a replacement line "{a}" is
// the text matched, "{a.hi}" and "{a.lo}" its high and low byte (the variable and the variable + 1,
// or the literal's bytes), "{a+b}" and
// "{a-b}" the 16-bit sum or difference of two literals; "inx*{k}" is inx written k times and
// "dex*{-k}" dex written 65536 - k times (k is then -3 to -1).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vornopt {

// The conditions of a rule, beyond its pattern.
namespace when {
// A statement ends where the pattern ends: A, B, X, the flags and the scratch cells $80-$83
// are written before they are read on every path from there (both ways of a final branch).
constexpr std::uint8_t kStatementEnds = 0x01;
constexpr std::uint8_t kStepUp = 0x02;    // the literal k is 0 to 3
constexpr std::uint8_t kStepDown = 0x04;  // the literal k is -3 to -1 (65533 to 65535)
constexpr std::uint8_t kZero = 0x08;      // the literal z is 0
constexpr std::uint8_t kApart = 0x10;     // m is not the variable that a (or t) names
}  // namespace when

// What a rule may leave different from the plain code, for the lines after it (which, by its
// conditions, do not read it). Everything else is the same: the other registers and flags,
// the stack, every other byte of memory, and where control goes.
namespace differs {
constexpr std::uint8_t kA = 0x01;
constexpr std::uint8_t kB = 0x02;
constexpr std::uint8_t kX = 0x04;
constexpr std::uint8_t kFlags = 0x08;
constexpr std::uint8_t kScratch = 0x10;  // $80-$83
}  // namespace differs

enum class Level : std::uint8_t { kO0, kO1, kO2 };

struct Rule {
  std::string_view name;  // for --report and the tests
  std::vector<std::string_view> pattern;
  std::vector<std::string_view> replacement;
  std::uint8_t conditions = 0;  // bits of when::
  std::uint8_t leaves = 0;      // bits of differs::
};

// Every rule, in the order they are tried: at each line the first rule that matches wins.
const std::vector<Rule>& Rules();

}  // namespace vornopt
