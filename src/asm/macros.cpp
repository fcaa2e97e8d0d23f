#include "asm/macros.h"

#include <map>

#include "asm/line_fields.h"

namespace mcasm {

namespace {

// The name in lower case: macros, like mnemonics, are named in any mix of case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The operands of a use, apart at its commas (not at one inside a text or after an
// apostrophe that makes a character constant).
std::vector<std::string_view> Arguments(std::string_view operand) {
  std::vector<std::string_view> arguments;
  std::size_t begin = 0;
  char quote = 0;
  for (std::size_t pos = 0; pos < operand.size(); ++pos) {
    char c = operand[pos];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"') {
      quote = c;
    } else if (c == '\'') {
      ++pos;  // the character after it, a comma or a quote among them
      if (pos + 1 < operand.size() && operand[pos + 1] == '\'') ++pos;
    } else if (c == ',') {
      arguments.push_back(operand.substr(begin, pos - begin));
      begin = pos + 1;
    }
  }
  if (!operand.empty()) arguments.push_back(operand.substr(std::min(begin, operand.size())));
  return arguments;
}

// A line of the definition with the use's operands and number in place of \1 to \9 and \@.
std::string Substituted(std::string_view line, const std::vector<std::string_view>& arguments,
                        int use) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    char next = pos + 1 < line.size() ? line[pos + 1] : '\0';
    if (line[pos] == '\\' && next >= '1' && next <= '9') {
      auto index = static_cast<std::size_t>(next - '1');
      if (index < arguments.size()) text += arguments[index];
      ++pos;
    } else if (line[pos] == '\\' && next == '@') {
      text += std::to_string(use);
      ++pos;
    } else {
      text += line[pos];
    }
  }
  return text;
}

}  // namespace

bool MayDefineMacros(std::string_view text) {
  // vornc's output holds fewer "r" than any other letter of the word.
  return MayHoldWord(text, "macr", 3);
}

void ExpandMacros(std::vector<SourceFile>& files, std::deque<std::string>& texts) {
  std::map<std::string, std::vector<std::string_view>, std::less<>> definitions;
  std::vector<std::vector<bool>> defining(files.size());  // the lines of a definition, per file
  for (std::size_t f = 0; f < files.size(); ++f) {
    defining[f].resize(files[f].lines.size());
    std::vector<std::string_view>* body = nullptr;
    bool open = false;
    for (std::size_t l = 0; l < files[f].lines.size(); ++l) {
      LineFields fields;
      ReadLineFields(files[f].lines[l], fields);
      if (!open && fields.word.directive == Directive::kMacro) {
        open = true;
        defining[f][l] = true;
        body = nullptr;
        if (!fields.label.empty() && !definitions.contains(Folded(fields.label))) {
          body = &definitions[Folded(fields.label)];
        }
        continue;
      }
      if (!open) continue;
      defining[f][l] = true;
      if (fields.word.directive == Directive::kEndm) {
        open = false;
      } else if (body != nullptr) {
        body->push_back(files[f].lines[l]);
      }
    }
  }
  if (definitions.empty()) return;
  std::vector<int> depth(files.size(), 0);
  int uses = 0;
  std::size_t lines = 0;  // made so far
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (depth[f] >= kDeepestMacro) continue;
    for (std::size_t l = 0; l < files[f].lines.size(); ++l) {
      if (f < defining.size() && defining[f][l]) continue;
      LineFields fields;
      ReadLineFields(files[f].lines[l], fields);
      if (fields.word.known() || fields.mnemonic.empty()) continue;
      auto found = definitions.find(Folded(fields.mnemonic));
      if (found == definitions.end() || lines + found->second.size() > kMostMacroLines) continue;
      lines += found->second.size();
      std::vector<std::string_view> arguments = Arguments(fields.operand);
      SourceFile use{
          std::string(fields.mnemonic) + "@" + files[f].name + ":" + std::to_string(l + 1),
          {},
          true,
          static_cast<int>(f),
          static_cast<int>(l + 1)};
      ++uses;
      for (std::string_view line : found->second)
        use.lines.emplace_back(texts.emplace_back(Substituted(line, arguments, uses)));
      files.push_back(std::move(use));
      depth.push_back(depth[f] + 1);
    }
  }
}

}  // namespace mcasm
