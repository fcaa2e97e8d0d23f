// The generator of the property tests: sources made of statement words, names, operators, line
// ends and random bytes. Seeded, so every run sees the same sources.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz_sources {

// Makes sources out of statement words, names, operators, line ends and random bytes: most
// lines are near-statements, so runs go deep into every statement and end both ways.
class SourceMaker {
 public:
  // The seed fixes the engine's state, and the calls that follow draw from it in turn, so a second
  // Source() goes on where the first stopped and gives a different text.
  explicit SourceMaker(std::uint64_t seed) : random_(seed) {}

  // Makes 0 to 39 lines, so an empty source is possible too. The last line gets a line end like
  // the others.
  std::string Source() {
    std::string source;
    const int lines = Below(40);
    for (int i = 0; i < lines; ++i) {
      source += Line();
      source += LineEnd();
    }
    return source;
  }

 private:
  // Gives 0 to n - 1 by remainder: a draw of 47 with n = 40 gives 7. n must be above 0, since a
  // remainder by zero is undefined.
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    // The list must not be empty, or Below(0) would divide by zero. The result refers into the
    // list, so callers pass static ones.
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

  std::string Line() {
    // A repeated word is a weight: defint fills 3 of the 23 places, so that later statements often
    // find a declared variable.
    static const std::vector<std::string> words = {
        "var",  "defchar", "defint", "let",    "let.b", "print", "print.b", "if",
        "if.b", "goto",    "gosub",  "return", "end",   "stop",  "loop:",   ":",
        "LET",  "rem",     "defint", "defint", "let",   "print", "if"};
    // Three lines in four start at the first column; the rest get 0 to 3 blanks.
    std::string line(static_cast<std::size_t>(Below(4) == 0 ? Below(4) : 0), ' ');
    if (Below(10) == 0) {
      // Up to 299 bytes of any value, line ends among them, so one such line may be read as
      // several.
      line += RandomBytes(Below(300));
      return line;
    }
    line += Pick(words);
    const int pieces = Below(8);
    // Pieces follow the word with no blank put between, so "let" and "a" make "leta" unless a
    // blank piece is drawn.
    for (int i = 0; i < pieces; ++i) line += Piece();
    return line;
  }

  std::string Piece() {
    // The NUL is built by length because the literal "\0" would convert to an empty string.
    static const std::vector<std::string> pieces = {" ",
                                                    " ",
                                                    "a",
                                                    "b",
                                                    "total",
                                                    "x ",
                                                    "05",
                                                    "0",
                                                    "01+02",
                                                    ";",
                                                    ";",
                                                    "=",
                                                    "=",
                                                    ".",
                                                    ".<.",
                                                    ".=.",
                                                    ".<>.",
                                                    ".>=.",
                                                    "+",
                                                    "-",
                                                    "*",
                                                    "\"",
                                                    "\"HI\"",
                                                    "goto",
                                                    " goto ",
                                                    " gosub ",
                                                    "loop",
                                                    "\t",
                                                    std::string(1, '\0'),
                                                    "\xff",
                                                    "\x80",
                                                    ":",
                                                    "$1F",
                                                    "-5"};
    switch (Below(12)) {
      case 0:
        return RandomBytes(1 + Below(3));
      case 1:
        // A run of up to 299 characters lets one piece carry a line past 255 characters.
        return std::string(static_cast<std::size_t>(Below(300)), Below(2) == 0 ? ' ' : 'w');
      default:
        return Pick(pieces);
    }
  }

  std::string LineEnd() {
    switch (Below(20)) {
      case 0:
        return "\r";
      case 1:
        return "\n";
      case 2:
        return "\n\r";
      case 3:
        // Ctrl-Z is rare, one line end in 200, so that most sources run on to their last line.
        return Below(10) == 0 ? "\x1a" : "\r\n";
      default:
        return "\r\n";
    }
  }

  std::string RandomBytes(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(Below(256));
    return bytes;
  }

  std::mt19937_64 random_;
};

}  // namespace fuzz_sources
