// Random VORN BASIC programs that end: counted loops, chains of gosubs without recursion, word
// and byte variables, every relation (and a few that are none), texts, forward gotos, and now
// and then a fault (a return with nothing to return to). The same seed makes the same program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace opt_testing {

class ProgramMaker {
 public:
  explicit ProgramMaker(std::uint64_t seed) : state_(seed) {}

  // The lines of one program.
  std::vector<std::string> Make() {
    lines_.clear();
    labels_ = 0;
    words_ = 2 + static_cast<int>(Below(5));
    bytes_ = 1 + static_cast<int>(Below(3));
    subs_ = static_cast<int>(Below(4));
    for (int i = 0; i < words_; ++i) lines_.push_back("defint w" + std::to_string(i) + ";");
    for (const char* counter : {"i", "j", "k0", "k1", "k2", "k3"})
      lines_.push_back(std::string("defint ") + counter + ";");
    // The bytes stand where control does not run into them.
    lines_.push_back("goto main;");
    for (int i = 0; i < bytes_; ++i) lines_.push_back("defchar c" + std::to_string(i) + ";");
    lines_.push_back("main:");
    Block(0, static_cast<int>(4 + Below(10)), -1);
    lines_.push_back(Below(8) == 0 ? "stop" : "end");
    for (int s = 0; s < subs_; ++s) {
      lines_.push_back("sub" + std::to_string(s) + ":");
      Block(1, static_cast<int>(1 + Below(6)), s);
      lines_.push_back("return");
    }
    return lines_;
  }

 private:
  std::uint64_t Random() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return Random() % n; }

  std::string Word() { return "w" + std::to_string(Below(static_cast<std::uint64_t>(words_))); }
  std::string Byte() { return "c" + std::to_string(Below(static_cast<std::uint64_t>(bytes_))); }
  std::string Literal() {
    static const char* const kLiterals[] = {"0",      "01",     "02",     "03",     "05",
                                            "010",    "0100",   "0255",   "0256",   "032767",
                                            "032768", "065535", "0-01",   "0-02",   "0-03",
                                            "0-0100", "01000",  "012345", "040000", "065534"};
    return kLiterals[Below(sizeof kLiterals / sizeof kLiterals[0])];
  }
  std::string ByteLiteral() {
    static const char* const kLiterals[] = {"0",    "01",   "05",   "0127",
                                            "0128", "0255", "0-01", "0-0128"};
    return kLiterals[Below(sizeof kLiterals / sizeof kLiterals[0])];
  }
  std::string Operand() { return Below(3) == 0 ? Literal() : Word(); }
  std::string Relation() {
    static const char* const kRelations[] = {"=", "<", ">", "<=", ">=", "<>", "=<", "!"};
    return kRelations[Below(Below(10) == 0 ? 8 : 6)];
  }
  std::string NewLabel() { return "l" + std::to_string(labels_++); }

  // A call of a later sub than sub, so that the chain ends; empty when there is none.
  std::string Call(int sub) {
    const int first = sub + 1;
    if (first >= subs_) return {};
    return "sub" + std::to_string(
                       first + static_cast<int>(Below(static_cast<std::uint64_t>(subs_ - first))));
  }

  // count statements. A loop holds a block of its own; its counter is main's i, or j inside
  // that, or a sub's own k (a sub's loop runs in another's only by a call, and the calls
  // never come back to the same sub), so no loop changes another's counter.
  void Block(int depth, int count, int sub) {
    for (int n = 0; n < count; ++n) Statement(depth, sub);
  }

  void Statement(int depth, int sub) {
    const std::uint64_t pick = Below(100);
    if (pick < 8 && depth < 2 && (sub < 0 || depth == 1)) {
      const std::string counter = sub >= 0 ? "k" + std::to_string(sub) : depth == 0 ? "i" : "j";
      const std::string label = NewLabel();
      lines_.push_back("let " + counter + "=0;");
      lines_.push_back(label + ":");
      Block(depth + 1, static_cast<int>(1 + Below(4)), sub);
      lines_.push_back(Below(2) == 0 ? "let " + counter + "=" + counter + "+01;"
                                     : "let " + counter + "=01+" + counter + ";");
      lines_.push_back("if " + counter + ".<.0" + std::to_string(1 + Below(6)) + " goto " + label +
                       ";");
    } else if (pick < 30) {
      const char op = Below(3) == 0 ? ';' : (Below(2) == 0 ? '+' : '-');
      // A literal with a minus sign first would be cut at its sign, so the first operand of two
      // is a word or a literal without one.
      std::string line = "let " + Word() + "=";
      if (op == ';') {
        line += Operand();
      } else {
        std::string first = Operand();
        while (first.find('-') != std::string::npos) first = Operand();
        line += first + op + Operand();
      }
      lines_.push_back(line + ";");
    } else if (pick < 38) {
      lines_.push_back("let.b " + Byte() + "=" + (Below(2) == 0 ? Byte() : ByteLiteral()) + ";");
    } else if (pick < 48) {
      static const char* const kTexts[] = {"HELLO", "A", "DONE", "X=", "OK"};
      lines_.push_back(std::string("print \"") + kTexts[Below(5)] + "\";");
    } else if (pick < 62) {
      lines_.push_back("print " + Word() + ";");
    } else if (pick < 67) {
      lines_.push_back("print.b " + Byte() + ";");
    } else if (pick < 84) {
      // A forward jump over a few statements, or a call.
      const std::string call = Call(sub);
      const std::string condition = Word() + "." + Relation() + "." + Operand();
      if (!call.empty() && Below(2) == 0) {
        lines_.push_back("if " + condition + " gosub " + call + ";");
      } else {
        const std::string label = NewLabel();
        lines_.push_back("if " + condition + " goto " + label + ";");
        Block(2, static_cast<int>(Below(3)), sub);
        lines_.push_back(label + ":");
      }
    } else if (pick < 90) {
      const std::string label = NewLabel();
      lines_.push_back("if.b " + Byte() + "." + Relation() + "." +
                       (Below(2) == 0 ? Byte() : ByteLiteral()) + " goto " + label + ";");
      lines_.push_back("print.b " + Byte() + ";");
      lines_.push_back(label + ":");
    } else if (pick < 95) {
      const std::string call = Call(sub);
      if (!call.empty()) lines_.push_back("gosub " + call + ";");
    } else if (pick < 97) {
      const std::string label = NewLabel();
      lines_.push_back("goto " + label + ";");
      lines_.push_back("print \"SKIPPED\";");
      lines_.push_back(label + ":");
    } else if (pick < 98 && sub < 0) {
      // Main's return has nothing to return to: the run faults at this line.
      lines_.push_back("return");
    } else {
      lines_.push_back("rem nothing");
    }
  }

  std::uint64_t state_;
  std::vector<std::string> lines_;
  int labels_ = 0;
  int words_ = 0;
  int bytes_ = 0;
  int subs_ = 0;
};

}  // namespace opt_testing
