// A program as vornc writes it, line by line, for the optimizer: each line's fields, its BASIC
// line, and what the whole program holds (its variables, texts and labels).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornopt {

enum class LineKind : std::uint8_t {
  kComment,  // a "*" line, kept where it stands (an annotated program's "* N: text" lines)
  kLabel,    // a label alone: "Lloop " for a BASIC label, "S3" for a generated one
  kCode,     // TAB mnemonic [TAB operand]
  kData,     // [name] TAB db|dw TAB values
  kEquate,   // name TAB equ TAB value (the variables the optimizer moved to the direct page)
  kOrigin,   // TAB org TAB address
  kEnd,      // TAB end
};

// A mnemonic or directive, kept inside the line: every one vornc and the rules write has at
// most seven letters, and a program has tens of thousands of lines, which every pass moves.
class Mnemonic {
 public:
  static constexpr std::size_t kMaxSize = 7;
  Mnemonic() = default;
  // Keeps the first kMaxSize characters of text; a longer one is never a line's. Implicit, as
  // the passes and the rules write mnemonics as strings.
  Mnemonic(std::string_view text) {
    const std::size_t size = std::min(text.size(), kMaxSize);
    for (std::size_t i = 0; i < size; ++i) chars_[i] = text[i];
    chars_[kMaxSize] = static_cast<char>(size);
  }
  Mnemonic(const char* text) : Mnemonic(std::string_view(text)) {}
  operator std::string_view() const { return {chars_.data(), size()}; }
  [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(chars_[kMaxSize]); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  // The characters and the size, unused places zero, as one word: two mnemonics are equal
  // exactly when their words are.
  friend bool operator==(const Mnemonic& a, const Mnemonic& b) { return a.Word() == b.Word(); }
  // Against a text, also as one word (a literal's word is made at compile time); a text too
  // long for a mnemonic is none.
  friend bool operator==(const Mnemonic& mnemonic, std::string_view text) {
    return text.size() <= kMaxSize && mnemonic == Mnemonic(text);
  }
  friend bool operator==(const Mnemonic& mnemonic, const char* text) {
    return mnemonic == std::string_view(text);
  }

 private:
  [[nodiscard]] std::uint64_t Word() const {
    std::uint64_t word = 0;
    std::memcpy(&word, chars_.data(), sizeof word);
    return word;
  }
  std::array<char, kMaxSize + 1> chars_{};  // the last one holds the size
};

// A line's label or operand. Every pass moves tens of thousands of lines, and a name or an
// operand vornc writes fits in kInside characters, kept inside: moving one copies its bytes,
// with no call and no look at its size. A longer one (a text's db line) lives on the heap.
class Text {
 public:
  static constexpr std::size_t kInside = 14;
  Text() = default;
  Text(std::string_view text) { Take(text); }  // implicit: the passes write texts as strings
  Text(const char* text) : Text(std::string_view(text)) {}
  Text(const Text& other) { Take(other); }
  Text(Text&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = {}; }
  Text& operator=(const Text& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      Free();
      bytes_ = other.bytes_;
      other.bytes_ = {};
    }
    return *this;
  }
  Text& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  Text& operator=(const char* text) { return *this = std::string_view(text); }
  ~Text() { Free(); }

  operator std::string_view() const { return {data(), size()}; }
  [[nodiscard]] const char* data() const { return OnHeap() ? HeapData() : bytes_.data(); }
  [[nodiscard]] std::size_t size() const {
    if (!OnHeap()) return static_cast<std::size_t>(bytes_[kTag]);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes_.data() + sizeof(char*), sizeof size);
    return size;
  }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] char front() const { return *data(); }
  [[nodiscard]] bool starts_with(std::string_view prefix) const {
    return std::string_view(*this).starts_with(prefix);
  }
  [[nodiscard]] bool starts_with(char c) const { return !empty() && front() == c; }
  void clear() { Assign(std::string_view{}); }
  void pop_back() { Assign(std::string_view(*this).substr(0, size() - 1)); }

  // Two texts inside their lines are equal exactly when their bytes are, unused places zero
  // and the size last; one on the heap is longer than any inside.
  friend bool operator==(const Text& a, const Text& b) {
    if (!a.OnHeap() && !b.OnHeap()) {
      std::array<std::uint64_t, 2> x{};
      std::array<std::uint64_t, 2> y{};
      static_assert(sizeof x == sizeof a.bytes_);
      std::memcpy(x.data(), a.bytes_.data(), sizeof x);
      std::memcpy(y.data(), b.bytes_.data(), sizeof y);
      return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    return std::string_view(a) == std::string_view(b);
  }
  friend bool operator==(const Text& a, std::string_view b) { return std::string_view(a) == b; }
  friend bool operator==(const Text& a, const std::string& b) {
    return std::string_view(a) == std::string_view(b);
  }
  friend bool operator==(const Text& a, const char* b) {
    return std::string_view(a) == std::string_view(b);
  }
  friend std::string operator+(std::string a, const Text& b) {
    return a.append(b.data(), b.size());
  }
  friend std::string operator+(const Text& a, std::string_view b) {
    return std::string(a).append(b);
  }

 private:
  static constexpr std::size_t kTag = kInside + 1;  // the size inside, or kHeap
  static constexpr char kHeap = static_cast<char>(0x7F);
  [[nodiscard]] bool OnHeap() const { return bytes_[kTag] == kHeap; }
  [[nodiscard]] char* HeapData() const {
    char* pointer = nullptr;
    std::memcpy(&pointer, bytes_.data(), sizeof pointer);
    return pointer;
  }
  void Free() {
    if (OnHeap()) delete[] HeapData();
  }
  // Sets the text; text may lie inside this one.
  void Take(std::string_view text) {
    if (text.size() <= kInside) {
      std::array<char, kTag + 1> bytes{};
      if (!text.empty())
        std::memcpy(bytes.data(), text.data(), text.size());  // an empty one may be null
      bytes[kTag] = static_cast<char>(text.size());
      bytes_ = bytes;
      return;
    }
    char* pointer = new char[text.size()];
    std::memcpy(pointer, text.data(), text.size());
    const auto size = static_cast<std::uint32_t>(text.size());  // a line is far shorter
    bytes_ = {};
    std::memcpy(bytes_.data(), &pointer, sizeof pointer);
    std::memcpy(bytes_.data() + sizeof pointer, &size, sizeof size);
    bytes_[kTag] = kHeap;
  }
  void Assign(std::string_view text) {
    // Inside, there is nothing to free, and Take reads text before it writes.
    if (!OnHeap()) {
      Take(text);
      return;
    }
    Text made(text);
    *this = std::move(made);
  }
  std::array<char, kTag + 1> bytes_{};
};

// The small fields last, beside each other: 56 bytes a line.
struct Line {
  Text label;               // the label of a label, data or equ line (without a label line's blank)
  Mnemonic mnemonic;        // lower case for code; db or dw for data
  Text operand;             // for a comment or a label line: the line's text as it stands
  std::int64_t source = 0;  // the BASIC line it belongs to; 0 for none (the frame)
  int input_line = 0;       // its line in the input, counted from 1; 0 for a line made here
  LineKind kind = LineKind::kCode;
  bool frame = false;  // a line of the prologue or the library block
};

// Whether line is an instruction with this mnemonic (and operand, when one is given).
inline bool IsCode(const Line& line, std::string_view mnemonic) {
  return line.kind == LineKind::kCode && line.mnemonic == mnemonic;
}
inline bool IsCode(const Line& line, std::string_view mnemonic, std::string_view operand) {
  return IsCode(line, mnemonic) && line.operand == operand;
}

// A code line, a label line and a data line, as vornc lays them out.
Line Code(std::string_view mnemonic, std::string_view operand = {});
Line Label(std::string_view name);

// The line's text in vornc's layout, without the line end.
std::string TextOf(const Line& line);
// The same, added to the end of text (a whole program's text without a string per line).
void AppendTextOf(const Line& line, std::string& text);

// Why a program cannot be optimized, and where.
struct Refusal {
  int input_line = 0;  // 0 for the program as a whole
  std::string reason;
};

// The lines of a program that vornc wrote. source_lines, when not empty, gives the BASIC line
// of each input line (as vornsim and vornasm know it for a program they compiled); a
// "* N: ..." comment line (vorncheck --annotate) sets it for the lines after it. Returns false,
// with refusal set, for a line vornc never writes.
bool ReadProgram(const std::vector<std::string_view>& input,
                 const std::vector<std::int64_t>& source_lines, std::vector<Line>& lines,
                 Refusal& refusal);

// The cycles one pass through lines takes when no branch is taken, as --report counts them: a
// call of a library routine with the routine's own cycles, a name of the program as an
// extended address (before its variables move to the direct page).
int CyclesOf(std::span<const Line> lines);

}  // namespace vornopt
