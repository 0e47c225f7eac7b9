// wfalk: the terminal host around the program.
#include <string_view>

#include "platform/host.h"
#include "platform/pdf_output.h"
#include "platform/term_host.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "vocab/import_export.h"

int main(int argc, char** argv) {
  // The converter needs no terminal: it only turns a file of printer bytes into a PDF.
  if (argc >= 2 && std::string_view(argv[1]) == "--pdf") return RunPdfConverter(argc, argv);
  // Import and export need no terminal.
  if (argc > 1 && IsImportExportCommand(argv[1])) return RunImportExport(argc, argv);
  // Options and the settings file; --help, --version, --einstellungen and wrong calls end here.
  if (int code = StartFromCommandLine(argc, argv); code != kStartProgram) return code;
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
