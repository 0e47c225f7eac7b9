// SPDX-License-Identifier: GPL-3.0-or-later
// Running another program in the foreground of the terminal.
#pragma once

// Runs the program at path (no shell parses it) with an empty command line and waits for it to
// end. A name without "/" is searched in the absolute entries of PATH, never in the current
// directory. 0 when it could be started, otherwise a DOS-style error code
// (2 not found, 5 access denied, 8 not enough memory, 11 invalid format).
// tty_fd: the terminal whose foreground is taken back afterwards, or -1. args: the arguments after
// the program's name, ending with nullptr (nullptr: none).
int RunProgram(const char* path, int tty_fd, const char* const* args = nullptr);

// The desktop's terminal program: $TERMINAL when set, otherwise x-terminal-emulator.
const char* DesktopTerminal();
// Runs program in a window of the desktop's terminal program (its -e option) and waits until that
// window closes; 0 when it could be started, otherwise the DOS-style code of RunProgram.
int RunInDesktopTerminal(const char* program);

// The user's command interpreter: COMSPEC, or else SHELL; nullptr when neither names one.
const char* CommandInterpreter();
