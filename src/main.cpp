// wfalk: the terminal host around the program.
#include "platform/host.h"
#include "platform/term_host.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  SetProgramParams(argc, argv);
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
