// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the process surroundings the start-up options need: the settings path,
// the home directory and the program's standard streams (the lesson directory is entered through
// the file layer, platform/files.h).
#pragma once

#include "platform/std_streams.h"

#include <cstddef>
#include <string>
#include <string_view>

// One `key = value` entry of a settings file, with the line it stands on.
using SettingsEntryHandler = void (*)(void* user, int line, std::string_view section, std::string_view key,
                                      std::string_view value);

// NotAFile: a FIFO, a device or a socket, never read; TooLarge: more than kSettingsFileLimit bytes.
enum class SettingsFileState { Read, Missing, Unreadable, NotAFile, TooLarge };
inline constexpr std::size_t kSettingsFileLimit = 64 * 1024;

// Reads a file of `key = value` lines (# and ; start comment lines, a # after a blank ends a
// value, [section] lines are allowed) and calls handler for every entry. Only a regular file of
// at most kSettingsFileLimit bytes is read. syntaxLine is the first line that is no entry, 0 when
// there is none.
SettingsFileState ReadSettingsFile(const std::string& path, SettingsEntryHandler handler, void* user, int& syntaxLine);

// The same for the bytes of a file already read; false when the parser could not run.
bool ParseSettingsText(std::string_view bytes, SettingsEntryHandler handler, void* user, int& syntaxLine);

// UTF-8 text as it may be written to a terminal: control bytes as ^X (^@ to ^_, ^? for DEL),
// C1 controls and bytes that are no UTF-8 as \xNN; every other character as it is.
std::string ShownSafely(std::string_view text);

// $XDG_CONFIG_HOME/wortfalke/wfalk.conf, else ~/.config/wortfalke/wfalk.conf.
std::string SettingsFilePath();
// Where the program keeps what it learns of its user: $XDG_STATE_HOME/wortfalke, else
// ~/.local/state/wortfalke; "" when neither can be told.
std::string StateDirectoryPath();
// The user's home directory: $HOME, else the password database's entry; "" when neither knows.
std::string HomeDirectory();
// "~" and "~/..." with the home directory put in; every other path stays as it is.
std::string ExpandHome(std::string_view path);
