// Writes editors/statement-words.json from the compiler's catalogue of statements: the statement
// words in the dispatcher's order and the six relations. make-grammar.js builds the grammar's
// patterns from it; with --check FILE, tells whether FILE holds what it would write.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "codegen/catalogue.h"

namespace {

std::string Quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

std::string WordsFile() {
  std::string text =
      "{\n  \"comment\": \"Generated from src/codegen/catalogue.h by "
      "tests/editors/statement_words.cpp.\",\n";
  text += "  \"statements\": [";
  for (std::size_t i = 0; i < vornc::kStatements.size(); ++i) {
    text += (i == 0 ? "" : ", ") + Quoted(vornc::kStatements[i].word);
  }
  text += "],\n  \"relations\": [";
  for (std::size_t i = 0; i < vornc::kRelations.size(); ++i) {
    text += (i == 0 ? "" : ", ") + Quoted(vornc::kRelations[i].word);
  }
  return text + "]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = WordsFile();
  if (argc == 3 && std::string_view(argv[1]) == "--check") {
    std::ifstream file(argv[2], std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (now == text) return 0;
    std::cerr << argv[2] << ": not what statement_words writes; run it to write the file\n";
    return 1;
  }
  std::cout << text;
  return std::cout.good() ? 0 : 1;
}
