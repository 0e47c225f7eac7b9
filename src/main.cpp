// SPDX-License-Identifier: GPL-3.0-or-later
// wfalk: the command line decides what runs (a batch command, an answer, or the program).
#include "shell/command_line.h"

int main(int argc, char** argv) { return RunCommandLine(argc, argv); }
