// Running another program in the foreground of the terminal.
#pragma once

// Runs the program at path (no shell parses it, no search in PATH) with an empty command line and
// waits for it to end. 0 when it could be started, otherwise a DOS-style error code
// (2 not found, 5 access denied, 8 not enough memory, 11 invalid format).
// tty_fd: the terminal whose foreground is taken back afterwards, or -1.
int RunProgram(const char* path, int tty_fd);
