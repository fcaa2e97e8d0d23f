// The debugger's command language, in gdb's words and shapes: a session over the engine that
// takes one command line at a time and prints what it did.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "debug/engine.h"

namespace debug {

class Session {
 public:
  // Messages and the program's output go to out (in the order they happen), mistakes to err.
  Session(Engine& engine, std::FILE* out, std::FILE* err) : engine_(engine), out_(out), err_(err) {}

  // Runs one command line; false when it was refused (its mistake is on err by then). An empty
  // line repeats a step, next, stepi, nexti, continue or list, as gdb does at a terminal.
  bool Execute(std::string_view line);
  // quit was given.
  [[nodiscard]] bool Quitting() const { return quitting_; }
  // Where a mistake is: "FILE:LINE: " in front of each message, for a script; empty for none.
  void SetPlace(std::string place) { place_ = std::move(place); }
  // The program reads the terminal on standard input: raw while it runs, as it was at each stop.
  void SetTerminalWhileRunning(bool terminal) { terminal_while_running_ = terminal; }

 private:
  struct Display {
    int number;
    std::string expression;
    bool byte;
    bool hex;
  };

  bool Fail(const std::string& message);
  bool Run(Motion motion, bool backwards, std::string_view count, std::int64_t until_line = 0);
  void Report(const Stop& stop);
  void ShowLocation();
  void ShowDisplays();
  std::string Show(const Value& value, bool hex) const;
  bool NeedRunning();

  bool Break(std::string_view args, bool temporary);
  bool Watch(std::string_view args, BreakKind kind);
  bool Condition(std::string_view args);
  bool Enable(std::string_view args, bool enable);
  bool Delete(std::string_view args);
  bool Ignore(std::string_view args);
  bool InfoBreakpoints();
  bool Info(std::string_view args);
  bool Print(std::string_view command, std::string_view args);
  bool Set(std::string_view args);
  bool DisplayCommand(std::string_view command, std::string_view args);
  bool Undisplay(std::string_view args);
  bool InfoRegisters();
  bool InfoVariables();
  bool Examine(std::string_view command, std::string_view args);
  bool DisassembleCommand(std::string_view args);
  [[nodiscard]] std::string TargetLabel(std::string_view text) const;
  bool List(std::string_view args);
  bool Backtrace();
  bool Why(std::string_view args);
  bool Help(std::string_view args);
  bool Until(std::string_view args);
  bool ContinueCommand(std::string_view args);

  Engine& engine_;
  std::FILE* out_;
  std::FILE* err_;
  std::string place_;
  bool quitting_ = false;
  bool terminal_while_running_ = false;
  std::vector<Display> displays_;
  int next_display_ = 1;
  std::string last_command_;    // for the empty line
  std::int64_t list_next_ = 0;  // the line a bare list goes on from; 0: around the stop
};

// `vornsim --debug`: loads the program and reads commands from the terminal (with line editing
// and history), from standard input, or with --batch from -x FILE; returns the exit status.
int RunDebugger(vornsim::Options& options, vornsim::BasicCompiler compile_basic);

}  // namespace debug
