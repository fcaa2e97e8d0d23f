// What vorncheck and vornc must agree on, for the agreement test and the checker's fuzz target:
// the line of vornc's undefined-variable stop, the annotated output as vornc's with comments, and
// the assembler's bytes for both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "in_process.h"

namespace agreement {

// The line of vornc's undefined-variable stop, from its console; 0 for a complete run, -1
// when the console does not say.
inline std::int64_t StopLine(const in_process::Run& run) {
  if (!run.ended_early) return 0;
  const std::size_t at = run.console.rfind(" at line ");
  if (at == std::string::npos) return -1;
  std::int64_t line = 0;
  for (std::size_t i = at + 9;
       i < run.console.size() && run.console[i] >= '0' && run.console[i] <= '9'; ++i) {
    line = line * 10 + (run.console[i] - '0');
  }
  return line;
}

// The lines of text, each with its CR LF.
inline std::vector<std::string_view> CrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    end = end == std::string_view::npos ? text.size() : end + 2;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// Whether annotated is output with the comment lines vorncheck puts in front of the source
// lines ("* 1: ...", "* 2: ...", in order) and nothing else. vornc's output may hold a line
// that reads like such a comment (a declared name "* 2: x"), so a line is taken for one of
// output's first, and for a comment only when it is not the next line of output.
inline bool IsOutputWithComments(std::string_view annotated, std::string_view output) {
  const std::vector<std::string_view> plain = CrLfLines(output);
  std::size_t next_plain = 0;
  std::int64_t next_comment = 1;
  for (const std::string_view line : CrLfLines(annotated)) {
    if (next_plain < plain.size() && line == plain[next_plain]) {
      ++next_plain;
    } else if (line.starts_with("* " + std::to_string(next_comment) + ": ")) {
      ++next_comment;
    } else {
      return false;
    }
  }
  return next_plain == plain.size();
}

// "" when vornasm's assembler gives the same bytes for both texts, or refuses both with the
// same message but for its line numbers (the comment lines move them); otherwise what differs.
// assembled tells whether they assembled.
inline std::string AssembleTheSame(const std::string& plain, const std::string& annotated,
                                   bool& assembled) {
  auto plain_image = std::make_unique<mcasm::Image>();
  auto annotated_image = std::make_unique<mcasm::Image>();
  mcasm::AsmError plain_error;
  mcasm::AsmError annotated_error;
  const bool plain_ok = mcasm::Assemble(mcasm::SplitLines(plain), *plain_image, plain_error);
  const bool annotated_ok =
      mcasm::Assemble(mcasm::SplitLines(annotated), *annotated_image, annotated_error);
  const auto without_digits = [](std::string text) {
    std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return text;
  };
  assembled = plain_ok;
  if (plain_ok != annotated_ok ||
      without_digits(plain_error.message) != without_digits(annotated_error.message)) {
    return "vornc's output: " + (plain_ok ? std::string("assembles") : plain_error.message) +
           "; annotated: " + (annotated_ok ? std::string("assembles") : annotated_error.message);
  }
  if (plain_image->memory != annotated_image->memory ||
      plain_image->written != annotated_image->written) {
    return "other bytes";
  }
  return "";
}

}  // namespace agreement
