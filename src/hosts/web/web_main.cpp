// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's main: the page has mounted the lesson folder and written the settings
// before it calls this with the program's command line.
#include <sys/stat.h>

#include "hosts/web/web_host.h"
#include "shell/command_line.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  // The browser's C library starts with a umask that takes every permission away, so that a new
  // lesson could not be opened again; the usual one of a login instead.
  umask(022);
  static WebHost host;
  TheWebHost = &host;
  TheHost = &host;
  if (int code = StartFromCommandLine(argc, argv); code != kStartProgram) host.Exit(code);
  host.Exit(RunWortfalke());
}
