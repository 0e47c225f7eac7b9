// wfalk: the terminal host around the program.
#include "platform/host.h"
#include "platform/term_host.h"
#include "shell/settings.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  // Options and the settings file; --help, --version, --einstellungen and wrong calls end here.
  if (int code = StartFromCommandLine(argc, argv); code != kStartProgram) return code;
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
