// The statement word is the first word exactly: same length, same codes, case included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/catalogue.h"
#include "support/run_program.h"

namespace {

using testing_support::CompileSource;
using testing_support::CrLf;
using testing_support::Library;
using testing_support::Prologue;

// The lines each statement word writes on a line of its own, with nothing after the word.
struct WordCase {
  std::string word;
  std::vector<std::string> lines;
};

const std::vector<WordCase> kWords = {
    {"goto", {"\tjmp\tL\x01"}}, {"gosub", {"\tjsr\tL\x01"}}, {"return", {"\trts"}},
    {"end", {"\tint\t$38"}},    {"stop", {"\tint\t$38"}},    {"var", {"\x01\tdw\t0"}},
};

// A line of 255 blanks first puts the guard code 1 where the word's operand is scanned.
const std::string kBlankLine = std::string(255, ' ') + "\r\n";

TEST(DispatchTest, EachWordCompilesAlone) {
  for (const WordCase& c : kWords) {
    auto result = CompileSource(kBlankLine + c.word + "\r\n");
    EXPECT_EQ(result.output, Prologue() + CrLf(c.lines) + Library()) << c.word;
  }
}

TEST(DispatchTest, NearWordsCompileToNothing) {
  for (const vornc::StatementEntry& statement : vornc::kStatements) {
    const std::string word(statement.word);
    std::string upper = word;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    for (const std::string& near :
         {word + std::string(1, '\0'), word + "x", word.substr(0, word.size() - 1),
          std::string(1, '\0') + word, upper, word + ";", word + "\t"}) {
      auto result = CompileSource(near + " a=01;\r\n");
      EXPECT_EQ(result.output, Prologue() + Library()) << "first word \"" << near << '"';
    }
  }
}

}  // namespace
