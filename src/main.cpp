// SPDX-License-Identifier: GPL-3.0-or-later
// wfalk: the terminal host, or the window host with --fenster, around the program.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/pdf_output.h"
#include "platform/term_host.h"
#include "platform/window_host.h"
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
  if (WindowRequested) {
    static WindowHost window;
    WindowOptions options;
    options.aspect43 = WindowAspect43;
    std::string error;
    if (!window.Open(options, error)) {
      std::fprintf(stderr, "wfalk: %s\n", error.c_str());
      return 2;
    }
    TheHost = &window;
    window.Exit(RunWortfalke());
  }
  TermHost host;
  TheHost = &host;
  int code = RunWortfalke();
  host.Exit(code);
}
