// Entry points of screens that are not built yet. Each is weak, so the real definition replaces it.
#include "grammar/grammar.h"
#include "printing/printing.h"
#include "training/training.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/vocab_list.h"

__attribute__((weak)) void ShowGrammar(int) {}
__attribute__((weak)) void PrintVocabList() {}
__attribute__((weak)) void PrintTestSheet(int) {}
__attribute__((weak)) void QuizMenu() {}
__attribute__((weak)) void VocabEditor() {}
__attribute__((weak)) void ChooseExistingFile() { CurrentLanguage = 9; }
__attribute__((weak)) void ChooseOrCreateFile() { CurrentLanguage = 9; }
__attribute__((weak)) void ShuffleList() {}
__attribute__((weak)) void TypedQuiz(int) {}
__attribute__((weak)) void Flashcards(int) {}
