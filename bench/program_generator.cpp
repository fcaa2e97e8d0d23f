#include "program_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace vornc_bench {

namespace {

// Names are a stem and a number, so programs of any size have distinct, plausible names.
constexpr std::array<std::string_view, 10> kWordStems{"count", "total", "index", "limit",  "value",
                                                      "step",  "sum",   "size",  "offset", "delta"};
constexpr std::array<std::string_view, 5> kByteStems{"flag", "key", "ch", "mode", "digit"};
constexpr std::array<std::string_view, 7> kTexts{
    "HELLO, WORLD", "VALUE: ", "DONE", "PRESS A KEY", "TOTAL IS", "OUT OF RANGE", "READY"};
constexpr std::array<std::string_view, 6> kRelations{"=", "<", ">", "<=", ">=", "<>"};

// A label line opens each block of this many body lines; jumps go to any of them.
constexpr std::int64_t kBlockLines = 20;
// The mixed program declares this many names at most: a few hundred.
constexpr std::int64_t kMaxDeclarations = 300;
// The label-heavy program: a label every kLabelEvery lines, a jump every kJumpEvery, and
// kLabelHeavyDeclarations declarations.
constexpr std::int64_t kLabelEvery = 12;
constexpr std::int64_t kJumpEvery = 6;
constexpr std::int64_t kLabelHeavyDeclarations = 100;

void AppendNumber(std::int64_t n, std::string& line) {
  char digits[24];
  // to_chars writes no terminating null; result.ptr marks the end. 24 characters hold any 64-bit
  // value with its sign.
  auto result = std::to_chars(digits, digits + sizeof digits, n);
  line.append(digits, result.ptr);
}

}  // namespace

ProgramGenerator::ProgramGenerator(ProgramShape shape, std::int64_t size, std::uint64_t seed)
    : shape_(shape), state_(seed) {
  if (shape == ProgramShape::kScale) {
    byte_names_ = std::max<std::int64_t>(1, size / 4);
    word_names_ = std::max<std::int64_t>(1, size - byte_names_);
    body_lines_ = word_names_ + byte_names_;
    return;
  }
  // About a tenth of the declarations are var, a third defchar, the rest defint.
  const std::int64_t declarations = shape == ProgramShape::kLabelHeavy
                                        ? kLabelHeavyDeclarations
                                        : std::clamp<std::int64_t>(size / 5, 3, kMaxDeclarations);
  plain_names_ = declarations / 10;
  byte_names_ = std::max<std::int64_t>(1, declarations / 3);
  word_names_ = std::max<std::int64_t>(1, declarations - plain_names_ - byte_names_);
  body_lines_ = std::max<std::int64_t>(0, size - declarations - 1);
  const std::int64_t every = shape == ProgramShape::kLabelHeavy ? kLabelEvery : kBlockLines;
  labels_ = std::max<std::int64_t>(1, (body_lines_ + every - 1) / every);
}

std::uint64_t ProgramGenerator::Random() {
  // splitmix64: fast, and the same program on every machine for the same seed.
  state_ += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

bool ProgramGenerator::Next(std::string& line) {
  line.clear();
  const std::int64_t declarations = word_names_ + byte_names_ + plain_names_;
  const std::int64_t index = next_++;
  was_declaration_ = index < declarations;
  if (was_declaration_) {
    Declaration(index, line);
    return true;
  }
  const std::int64_t body_index = index - declarations;
  if (body_index < body_lines_) {
    if (shape_ == ProgramShape::kScale) {
      ScaleUse(line);
    } else if (shape_ == ProgramShape::kLabelHeavy) {
      LabelHeavyStatement(body_index, line);
    } else {
      MixedStatement(body_index, line);
    }
    return true;
  }
  if (body_index == body_lines_) {
    line = "end";
    return true;
  }
  return false;
}

void ProgramGenerator::Declaration(std::int64_t index, std::string& line) const {
  // Word, byte and plain declarations are interleaved, as in a hand-written header.
  const std::int64_t words_and_bytes = word_names_ + byte_names_;
  if (index >= words_and_bytes) {
    line = "var buf";
    AppendNumber(index - words_and_bytes, line);
    line += ';';
    return;
  }
  // Every byte_stride-th declaration is a byte name until they run out. With 170 words and 100
  // bytes the stride is 2, so indexes 1, 3, up to 199 are bytes and 200 to 269 are words.
  const std::int64_t byte_stride = words_and_bytes / byte_names_;
  const bool is_byte = index % byte_stride == byte_stride - 1 && index / byte_stride < byte_names_;
  if (is_byte) {
    line = "defchar ";
    AppendByteName(index / byte_stride, line);
  } else {
    line = "defint ";
    // Subtracting the byte names already given keeps word numbers free of gaps: index 4 has 2
    // before it and is word 2, index 200 has 100 and is word 100. Without the min, the words after
    // the last byte name would repeat earlier numbers.
    const std::int64_t bytes_before = std::min(index / byte_stride, byte_names_);
    AppendWordName(index - bytes_before, line);
  }
  line += ';';
}

void ProgramGenerator::MixedStatement(std::int64_t index, std::string& line) {
  // Must agree with the rounding of labels_ in the constructor, or jumps could name labels that
  // are not there.
  if (index % kBlockLines == 0) {
    line = "lbl";
    AppendNumber(index / kBlockLines, line);
    line += ':';
    return;
  }
  // Every other block is indented, as the body of a loop would be.
  if (index / kBlockLines % 2 == 1) line = "  ";
  // The bounds below are cumulative percentages: a let with one name takes 0 to 7, so 8 in 100,
  // and stop takes only 99.
  const std::int64_t pick = Below(100);
  if (pick < 8) {  // let with one name
    line += "let ";
    AppendWordName(Below(word_names_), line);
    line += '=';
    AppendWordName(Below(word_names_), line);
  } else if (pick < 14) {  // let with one literal
    line += "let ";
    AppendWordName(Below(word_names_), line);
    line += '=';
    AppendLiteral(line);
  } else if (pick < 36) {  // let with a sum or a difference
    line += "let ";
    AppendWordName(Below(word_names_), line);
    line += '=';
    AppendWordName(Below(word_names_), line);
    // Splits the range 14 to 35 without another draw: 14 sums to 8 differences.
    line += pick < 28 ? '+' : '-';
    AppendWordOperand(line);
  } else if (pick < 46) {
    line += "let.b ";
    AppendByteName(Below(byte_names_), line);
    line += '=';
    AppendByteOperand(line);
  } else if (pick < 55) {
    line += "print \"";
    line += kTexts[static_cast<std::size_t>(Below(kTexts.size()))];
    line += '"';
  } else if (pick < 62) {
    line += "print ";
    AppendWordName(Below(word_names_), line);
  } else if (pick < 67) {
    line += "print.b ";
    AppendByteName(Below(byte_names_), line);
  } else if (pick < 79) {
    AppendCondition(false, line);
  } else if (pick < 88) {
    AppendCondition(true, line);
  } else if (pick < 92) {
    line += "goto ";
    AppendLabel(line);
  } else if (pick < 96) {
    line += "gosub ";
    AppendLabel(line);
  } else if (pick < 99) {
    // Returns early, as stop does, to skip the semicolon that ends the other statements.
    line += "return";
    return;
  } else {
    line += "stop";
    return;
  }
  line += ';';
}

// Every line indented by one to eight blanks; a label opens each dozen lines, the middle line
// of each six jumps (goto, or a condition that guards one) to any label, the others are mixed.
void ProgramGenerator::LabelHeavyStatement(std::int64_t index, std::string& line) {
  line.assign(static_cast<std::size_t>(1 + Below(8)), ' ');
  if (index % kLabelEvery == 0) {
    line += "lbl";
    AppendNumber(index / kLabelEvery, line);
    line += ':';
    return;
  }
  if (index % kJumpEvery == kJumpEvery / 2) {
    if (Below(2) == 0) {
      line += "goto ";
      AppendLabel(line);
      line += ';';
    } else {
      AppendCondition(Below(2) == 0, line);
      line += ';';
    }
    return;
  }
  std::string body;
  MixedStatement(1, body);
  line += body;
}

void ProgramGenerator::ScaleUse(std::string& line) {
  // One use in four is for bytes, matching the share of byte names among the declarations.
  if (Below(4) == 0) {
    line = "let.b ";
    AppendByteName(Below(byte_names_), line);
    line += '=';
    AppendByteName(Below(byte_names_), line);
  } else {
    line = "let ";
    AppendWordName(Below(word_names_), line);
    line += '=';
    AppendWordName(Below(word_names_), line);
    line += '+';
    AppendWordName(Below(word_names_), line);
  }
  line += ';';
}

void ProgramGenerator::AppendWordName(std::int64_t index, std::string& line) const {
  line +=
      kWordStems[static_cast<std::size_t>(index % static_cast<std::int64_t>(kWordStems.size()))];
  AppendNumber(index / static_cast<std::int64_t>(kWordStems.size()), line);
}

void ProgramGenerator::AppendByteName(std::int64_t index, std::string& line) const {
  line +=
      kByteStems[static_cast<std::size_t>(index % static_cast<std::int64_t>(kByteStems.size()))];
  AppendNumber(index / static_cast<std::int64_t>(kByteStems.size()), line);
}

void ProgramGenerator::AppendWordOperand(std::string& line) {
  if (Below(10) < 3) {
    AppendLiteral(line);
  } else {
    AppendWordName(Below(word_names_), line);
  }
}

void ProgramGenerator::AppendByteOperand(std::string& line) {
  if (Below(10) < 4) {
    AppendByteLiteral(line);
  } else {
    AppendByteName(Below(byte_names_), line);
  }
}

void ProgramGenerator::AppendLiteral(std::string& line) {
  // Literals carry a leading zero: 57 is written 057, and 0 is 00.
  line += '0';
  AppendNumber(Below(1000), line);
}

// A byte literal: below 1000 as for words (vornc does not check it), below 256 when the text
// must assemble.
void ProgramGenerator::AppendByteLiteral(std::string& line) {
  if (shape_ != ProgramShape::kAssemblable && shape_ != ProgramShape::kLabelHeavy) {
    AppendLiteral(line);
    return;
  }
  line += '0';
  AppendNumber(Below(256), line);
}

void ProgramGenerator::AppendLabel(std::string& line) {
  line += "lbl";
  // The label may lie before or after the jump. The test keeps Below from dividing by zero.
  AppendNumber(labels_ > 0 ? Below(labels_) : 0, line);
}

// Appends a whole condition and its jump, such as "if count0.<=.057 goto lbl3"; MixedStatement
// adds the semicolon. One jump in three is a gosub.
void ProgramGenerator::AppendCondition(bool byte_form, std::string& line) {
  line += byte_form ? "if.b " : "if ";
  if (byte_form) {
    AppendByteName(Below(byte_names_), line);
  } else {
    AppendWordName(Below(word_names_), line);
  }
  line += '.';
  line += kRelations[static_cast<std::size_t>(Below(kRelations.size()))];
  line += '.';
  if (byte_form) {
    AppendByteOperand(line);
  } else {
    AppendWordOperand(line);
  }
  line += Below(3) == 0 ? " gosub " : " goto ";
  AppendLabel(line);
}

}  // namespace vornc_bench
