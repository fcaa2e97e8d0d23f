// What vorncheck and vornc must agree on, for the agreement test and the checker's fuzz target:
// the line of vornc's undefined-variable stop, the annotated output without its comments, and
// the assembler's bytes for both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  for (std::size_t i = at + 9; i < run.console.size() && run.console[i] >= '0' && run.console[i] <= '9'; ++i) {
    line = line * 10 + (run.console[i] - '0');
  }
  return line;
}

// The annotated output without the comment lines vorncheck put in front of the source lines
// ("* 1: ...", "* 2: ...", in order).
inline std::string WithoutComments(const std::string& annotated) {
  std::string plain;
  std::int64_t next = 1;
  std::size_t at = 0;
  while (at < annotated.size()) {
    std::size_t end = annotated.find("\r\n", at);
    end = end == std::string::npos ? annotated.size() : end + 2;
    const std::string_view line = std::string_view(annotated).substr(at, end - at);
    if (line.starts_with("* " + std::to_string(next) + ": ")) {
      ++next;
    } else {
      plain += line;
    }
    at = end;
  }
  return plain;
}

// "" when vornasm's assembler gives the same bytes for both texts, or refuses both with the
// same message but for its line numbers (the comment lines move them); otherwise what differs.
// assembled tells whether they assembled.
inline std::string AssembleTheSame(const std::string& plain, const std::string& annotated, bool& assembled) {
  auto plain_image = std::make_unique<mcasm::Image>();
  auto annotated_image = std::make_unique<mcasm::Image>();
  mcasm::AsmError plain_error;
  mcasm::AsmError annotated_error;
  const bool plain_ok = mcasm::Assemble(mcasm::SplitLines(plain), *plain_image, plain_error);
  const bool annotated_ok = mcasm::Assemble(mcasm::SplitLines(annotated), *annotated_image, annotated_error);
  const auto without_digits = [](std::string text) {
    std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return text;
  };
  assembled = plain_ok;
  if (plain_ok != annotated_ok || without_digits(plain_error.message) != without_digits(annotated_error.message)) {
    return "vornc's output: " + (plain_ok ? std::string("assembles") : plain_error.message) +
           "; annotated: " + (annotated_ok ? std::string("assembles") : annotated_error.message);
  }
  if (plain_image->memory != annotated_image->memory || plain_image->written != annotated_image->written) {
    return "other bytes";
  }
  return "";
}

}  // namespace agreement
