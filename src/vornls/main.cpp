// vornls: the VORN BASIC language server, on standard input and output.
#include <unistd.h>
#include <string>
#include <vector>

#include "lsp/run.h"
#include "whole_files/whole_files.h"

int main(int argc, char** argv) {
  const int status = vornls::RunVornls(std::vector<std::string>(argv + 1, argv + argc),
                                       STDIN_FILENO, STDOUT_FILENO);
  return wholefiles::CloseStandardStreams("vornls", status, 1);
}
