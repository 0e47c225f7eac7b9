#include "training/training.h"

#include "screen/screen.h"

int QuizDirection = 1;
Side AnswerSide = Side::Foreign;
int CurrentEntry = 0;

Str RightAligned(long value, int width) {
  Str digits = IntText(value);
  Str s;
  for (int i = static_cast<int>(digits.size()); i < width; ++i) s += ' ';
  s += digits;
  return s;
}
