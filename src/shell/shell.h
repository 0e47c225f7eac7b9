// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the home screen and main menu, the quit box, the command shell, the information sequence.
#pragma once

#include <cstdint>

#include "pc/text.h"
#include "printing/printing.h"
#include "screen/home.h"

extern Str StartDirectory;
extern std::uint8_t QuitRequested;

// The opening sequence: in full, only the product name and the credit line, or none at all.
enum class IntroMode : std::uint8_t { Full, Short, Off };
extern IntroMode OpeningMode;
// The first parameter asked for the program's own help screen (/?).
extern bool HelpScreenRequested;

int RunWortfalke();  // the whole program; returns only on paths that end it (exit code)
void OpeningSequence();

void DrawMainScreen();
void DrawMainMenu();
void MainMenu();

void QuitDialog();
void DosShell();
void InfoSequence();
