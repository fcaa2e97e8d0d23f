// vornls: the VORN BASIC language server, on standard input and output.
#include <string>
#include <unistd.h>
#include <vector>

#include "lsp/run.h"

int main(int argc, char** argv) {
  return vornls::RunVornls(std::vector<std::string>(argv + 1, argv + argc), STDIN_FILENO, STDOUT_FILENO);
}
