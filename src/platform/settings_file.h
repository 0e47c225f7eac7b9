// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the process surroundings the start-up options need: the settings path,
// the home directory, the lesson directory change and the program's standard streams.
#pragma once

#include "platform/std_streams.h"

#include <string>
#include <string_view>

// One `key = value` entry of a settings file, with the line it stands on.
using SettingsEntryHandler = void (*)(void* user, int line, std::string_view section, std::string_view key,
                                      std::string_view value);

enum class SettingsFileState { Read, Missing, Unreadable };

// Reads a file of `key = value` lines (# and ; start comment lines, a # after a blank ends a
// value, [section] lines are allowed) and calls
// handler for every entry. syntaxLine is the first line that is no entry, 0 when there is none.
SettingsFileState ReadSettingsFile(const std::string& path, SettingsEntryHandler handler, void* user, int& syntaxLine);

// $XDG_CONFIG_HOME/wortfalke/wfalk.conf, else ~/.config/wortfalke/wfalk.conf.
std::string SettingsFilePath();
// Where the program keeps what it learns of its user: $XDG_STATE_HOME/wortfalke, else
// ~/.local/state/wortfalke; "" when neither can be told.
std::string StateDirectoryPath();
// The user's home directory: $HOME, else the password database's entry; "" when neither knows.
std::string HomeDirectory();
// "~" and "~/..." with the home directory put in; every other path stays as it is.
std::string ExpandHome(std::string_view path);
// The absolute form of the current directory ("" when it cannot be read).
std::string CurrentDirectoryPath();

enum class DirectoryState { Entered, Missing, NotADirectory, Unreadable };
// Makes path the current directory when it is a directory the user can list and enter.
DirectoryState EnterDirectory(const std::string& path);
