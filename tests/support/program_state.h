// SPDX-License-Identifier: GPL-3.0-or-later
// Every global of the program back to what a fresh start holds, so that no test sees what an
// earlier one left behind. Each TestHost construction calls it.
#pragma once

// Resets the screen, the mouse and key bytes, the settings, the vocabulary list and its file,
// the quiz state and grade history, the file dialog's listing, the import notes, the start-up
// globals, the credits (unscrambled, of the year the test host's clock shows) and the program
// parameters. The file fault hook is left alone: a fault plan (support/faults.h) owns it.
void ResetProgramState();
