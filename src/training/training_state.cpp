#include "training/training.h"

int QuizDirection = 1;
Side AnswerSide = Side::Foreign;
int CurrentEntry = 0;
