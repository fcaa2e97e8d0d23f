#include "properties.h"

#include "support/frame_text.h"

#include <array>
#include <string>
#include <vector>

namespace properties {

namespace {

using frame_text::kLibraryLines;

// The frame's lines joined, each followed by CR LF.
template <std::size_t N>
std::string Joined(const std::array<std::string_view, N>& lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += "\r\n";
  return text;
}

// The lines of text, each without its CR LF; false when a line does not end with CR LF or
// holds a CR or LF of its own.
bool SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos || lf == 0 || text[lf - 1] != '\r') return false;
    std::string_view line = text.substr(0, lf - 1);
    if (line.find('\r') != std::string_view::npos) return false;
    lines.push_back(line);
    text.remove_prefix(lf + 1);
  }
  return true;
}

// The number n of "S" + n when text is exactly that, else -1.
std::int64_t GeneratedLabel(std::string_view text) {
  if (text.size() < 2 || text.size() > 19 || text[0] != 'S') return -1;
  if (text[1] == '0' && text.size() > 2) return -1;
  std::int64_t n = 0;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The label a branch line names, when it is a branch to a generated label: only defint
// writes bra, only the text form of print writes jmp to an S label, and only the conditions
// write bne, bge, ble and beq; every other jmp goes to an L label.
std::int64_t BranchTarget(std::string_view line) {
  for (std::string_view branch :
       {"\tbra\t", "\tjmp\t", "\tbne\t", "\tbge\t", "\tble\t", "\tbeq\t"}) {
    if (line.starts_with(branch)) return GeneratedLabel(line.substr(branch.size()));
  }
  return -1;
}

std::string CheckLabels(const std::vector<std::string_view>& lines, std::int64_t label_counter) {
  std::vector<int> defined;
  std::int64_t label_lines = 0;
  for (std::string_view line : lines) {
    std::int64_t n = GeneratedLabel(line);
    if (n < 0) continue;
    if (n >= static_cast<std::int64_t>(lines.size()))
      return "label S" + std::to_string(n) + " beyond any count";
    if (defined.size() <= static_cast<std::size_t>(n))
      defined.resize(static_cast<std::size_t>(n) + 1, 0);
    if (++defined[static_cast<std::size_t>(n)] > 1)
      return "label S" + std::to_string(n) + " defined twice";
    ++label_lines;
  }
  if (static_cast<std::int64_t>(defined.size()) != label_lines)
    return "the S label numbers have a gap";
  if (label_counter >= 0 && label_counter != label_lines) {
    return std::to_string(label_lines) + " S label lines but LabelCounter " +
           std::to_string(label_counter);
  }
  for (std::string_view line : lines) {
    std::int64_t target = BranchTarget(line);
    if (target >= label_lines) return "branch to undefined label: " + std::string(line);
  }
  return "";
}

}  // namespace

std::string CheckOutput(std::string_view output, End end, std::int64_t label_counter) {
  if (!output.starts_with(Joined(frame_text::kPrologueLines)))
    return "the output does not start with the prologue";
  std::vector<std::string_view> lines;
  if (!SplitLines(output, lines)) return "a line of the output does not end with CR LF alone";
  if (end == End::kComplete) {
    if (lines.size() < 3 + kLibraryLines.size())
      return "a complete output is too short for its frame";
    for (std::size_t i = 0; i < kLibraryLines.size(); ++i) {
      if (lines[lines.size() - kLibraryLines.size() + i] != kLibraryLines[i])
        return "a complete output does not end with the library";
    }
  }
  return CheckLabels(lines, label_counter);
}

std::string CheckConsole(std::string_view console, End end) {
  if (!console.starts_with(Joined(frame_text::kBannerLines)))
    return "the console does not start with the banner";
  if (!console.ends_with("\r\n")) return "the console does not end with a line end";
  std::string_view rest = console.substr(0, console.size() - 2);
  std::string_view last = rest.substr(rest.find_last_of("\r\n") + 1);
  if (end == End::kComplete && last != "Compiling finished.")
    return "a complete run does not end with its message";
  if (end == End::kUndefinedStop &&
      !(last.starts_with("Variable ") && last.ends_with(" not defined!"))) {
    return "a stopped run does not end with the undefined-variable message";
  }
  return "";
}

}  // namespace properties
