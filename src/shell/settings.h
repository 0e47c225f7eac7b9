// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a start: the settings file, the command-line options and the positional
// parameters, in this order of strength.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_file.h"

// Set by --fenster or --window: the program is to run in a window of its own.
extern bool WindowRequested;
extern bool WindowAspect43;  // --4:3: the window keeps the 4:3 shape of a monitor

enum class SettingOrigin : std::uint8_t { Default, File, Option, Parameter };

struct Setting {
  std::string value;
  SettingOrigin origin = SettingOrigin::Default;
  int line = 0;  // the settings file's line the value stands on
};

struct StartSettings {
  Setting lessons;  // "" is the current directory
  Setting printer;  // "" is PRN
  Setting font;
  Setting intro;  // voll, kurz, aus
  Setting sound;  // an, aus
  Setting comments;  // original, schule
  Setting memory;  // lernstand: an, aus
  Setting order;  // reihenfolge: zufall, faellig
  Setting testSheet;  // testblatt: zufall, schwierige
  Setting lastLesson;  // letzte: aus, an
  Setting paper;  // "" is the system's paper
  Setting answerKey;  // an, aus
  Setting printColour;  // farbig, schwarz
  std::string file;  // the settings file looked for
  SettingsFileState fileState = SettingsFileState::Missing;
};

void DefaultSettings(StartSettings& s);
// Reads the settings file at path into s. Every unknown key, bad value or line that is no entry
// adds one German line naming the file, the line and the key to messages; the value stays.
void ReadSettings(StartSettings& s, const std::string& path, std::string& messages);
std::string SettingsReport(const StartSettings& s);  // what --einstellungen prints
std::string SettingsUsage();  // the settings file's part of --help

// The memory's globals: where it lives (none with lernstand = aus), the quiz order, the test
// sheet's words and the last lesson offered in the file dialog.
void UseMemorySettings(const StartSettings& s);

// Enters the lesson directory the settings name (none: the current one stays). 0, or 2 with the
// German line that says why it cannot be entered added to err.
int EnterLessonDirectory(const StartSettings& s, std::string& err);
