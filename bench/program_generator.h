// Writes realistic VORN BASIC programs, one line at a time, for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace vornc_bench {

// The two shapes of program the benchmarks compile.
enum class ProgramShape {
  // A few hundred declarations, then a mix of every statement, labels every 20 lines.
  kMixed,
  // n declarations, then n assignments that look up names spread over all of them.
  kScale,
  // As kMixed, but every byte literal fits a byte, so the compiled text assembles.
  kAssemblable,
  // The shape that taxes a checker's labels: a hundred declarations at the top that control
  // runs into, then lines indented by blanks, a label every dozen lines and a jump every six,
  // byte literals that fit a byte.
  kLabelHeavy,
};

// Yields the lines of one program, without line ends. Every name that an assignment or an
// output statement uses is declared by defint or defchar before it, and every label that a
// jump names is defined somewhere in the program, so the program compiles to its end.
class ProgramGenerator {
 public:
  // A program of about size lines (kMixed) or of size declarations and size uses (kScale).
  ProgramGenerator(ProgramShape shape, std::int64_t size, std::uint64_t seed = 1);

  // Puts the next line into line; false when the program is complete.
  bool Next(std::string& line);

  // Whether the line Next gave last was a declaration.
  [[nodiscard]] bool WasDeclaration() const { return was_declaration_; }

 private:
  std::uint64_t Random();
  std::int64_t Below(std::int64_t bound) {
    return static_cast<std::int64_t>(Random() % static_cast<std::uint64_t>(bound));
  }

  void Declaration(std::int64_t index, std::string& line) const;
  void MixedStatement(std::int64_t index, std::string& line);
  void ScaleUse(std::string& line);
  void LabelHeavyStatement(std::int64_t index, std::string& line);

  void AppendWordName(std::int64_t index, std::string& line) const;
  void AppendByteName(std::int64_t index, std::string& line) const;
  void AppendWordOperand(std::string& line);
  void AppendByteOperand(std::string& line);
  void AppendLiteral(std::string& line);
  void AppendByteLiteral(std::string& line);
  void AppendLabel(std::string& line);
  void AppendCondition(bool byte_form, std::string& line);

  ProgramShape shape_;
  std::uint64_t state_;
  std::int64_t word_names_ = 0;   // declared by defint
  std::int64_t byte_names_ = 0;   // declared by defchar
  std::int64_t plain_names_ = 0;  // declared by var, never used
  std::int64_t body_lines_ = 0;
  std::int64_t labels_ = 0;
  std::int64_t next_ = 0;  // index of the next line
  bool was_declaration_ = false;
};

}  // namespace vornc_bench
