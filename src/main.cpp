// wfalk: the terminal host, or the window host with --fenster, around the program.
#include <cstdio>

#include "platform/host.h"
#include "platform/term_host.h"
#include "platform/window_host.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  WindowOptions window_options;
  if (TakeWindowOptions(argc, argv, window_options)) {
    SetProgramParams(argc, argv);
    static WindowHost window;
    std::string error;
    if (!window.Open(window_options, error)) {
      std::fprintf(stderr, "wfalk: %s\n", error.c_str());
      return 2;
    }
    TheHost = &window;
    window.Exit(RunWortfalke());
  }
  SetProgramParams(argc, argv);
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
