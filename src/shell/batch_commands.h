// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that run without a terminal: --pdf, --import, --export. Each takes the words
// after its name and returns the exit code: 0 done, 2 a wrong call or a failure, said on
// standard error in German.
#pragma once

#include <span>
#include <string_view>
#include <vector>

int RunPdfCommand(std::span<const std::string_view> args);
int RunImportCommand(std::span<const std::string_view> args);
int RunExportCommand(std::span<const std::string_view> args);

// Writes what a command puts out on standard output: 0, or 2 after saying on standard error why
// it could not be written (a full disk, a closed stream), so that the command fails.
int WriteCommandOutput(std::string_view utf8);

// Runs a batch command on the host without a terminal, where a file error that would open the
// dialog is said on standard error and ends the command with exit code 2.
int RunUnattended(int (*command)(std::span<const std::string_view>), std::span<const std::string_view> args);

// What a batch command takes besides its file names: --ersetzen, and one option with a value of
// its own, which take accepts or refuses ("" and nullptr for none).
struct BatchArgs {
  std::vector<std::string_view> names;
  bool replace = false;
};
// False after the usage error (wrong_value, or an unknown option) was said with usage below it.
bool ReadBatchArgs(std::span<const std::string_view> args, std::string_view option, bool (*take)(std::string_view),
                   std::string_view wrong_value, std::string_view usage, BatchArgs& out);
