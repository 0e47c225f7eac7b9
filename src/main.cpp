// wfalk: the terminal host around the program.
#include "platform/host.h"
#include "platform/term_host.h"
#include "shell/shell.h"
#include "vocab/import_export.h"

int main(int argc, char** argv) {
  // Import and export need no terminal.
  if (argc > 1 && IsImportExportCommand(argv[1])) return RunImportExport(argc, argv);
  SetProgramParams(argc, argv);
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
