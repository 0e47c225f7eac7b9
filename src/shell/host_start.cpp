// SPDX-License-Identifier: GPL-3.0-or-later
// The program from its command line on the machine's own hosts: the terminal or a window. Kept
// apart from the command line's parsing, which the browser edition shares without these hosts.
#include "hosts/terminal/term_host.h"
#include "hosts/window/window_host.h"
#include "platform/std_streams.h"
#include "shell/command_line.h"
#include "shell/shell.h"

int RunCommandLine(int argc, const char* const* argv) {
  if (int code = StartFromCommandLine(argc, argv); code != kStartProgram) return code;
  if (WindowRequested) {
    static WindowHost window;
    WindowOptions options;
    options.aspect43 = WindowAspect43;
    std::string error;
    if (!window.Open(options, error)) {
      WriteStandardError("wfalk: " + error + "\n");
      return 2;
    }
    TheHost = &window;
    window.Exit(RunWortfalke());
  }
  TermHost host;
  TheHost = &host;
  host.Exit(RunWortfalke());
}
