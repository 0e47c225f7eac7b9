// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog every file operation's retry loop goes through.
#pragma once

#include <string_view>

// ok is true for code 0 (nothing is shown). Otherwise the error is named on the message line,
// the user is asked to remove its cause, and the dialog waits for a key (which it leaves
// waiting) before it returns with ok false, so that the caller repeats the operation.
void FileErrorDialog(int code, bool& ok);

// Without a terminal nobody can answer the dialog. When set, a failed step goes to handler
// instead, which reports it and ends the program; nullptr brings the dialog back.
using UnattendedFileError = void (*)(int code);
void SetUnattendedFileError(UnattendedFileError handler);

// Repeats op (which returns an error code) until the file-error dialog reports success.
template <class Op>
void RetryLoop(Op op) {
  bool ok = false;
  do FileErrorDialog(op(), ok);
  while (!ok);
}

// The message-line text for a non-zero error code.
std::string_view FileErrorText(int code);
