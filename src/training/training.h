// SPDX-License-Identifier: GPL-3.0-or-later
// Data shared by the quiz, the flashcards, the matcher and the test sheet.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/text.h"
#include "vocab/vocab_list.h"

extern int QuizDirection;  // a QuizWay (vocab_list.h)
extern Side AnswerSide;  // the column the user supplies

extern int CurrentEntry;  // the slot being asked or shown
inline constexpr std::string_view KnownMarker = "\x01";  // marks an entry answered right

void QuizMenu();
void TypedQuiz(int direction);
// What the quiz's answer field adds to the line editor: the close boxes and Shift-F1.
struct LineEditHooks;
extern const LineEditHooks AnswerHooks;
void Flashcards(int direction);
// The goodbye box of the trainings, shown for pauseMs before the home screen returns.
void ShowGoodbye(unsigned pauseMs);
