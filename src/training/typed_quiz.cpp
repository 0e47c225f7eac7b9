// SPDX-License-Identifier: GPL-3.0-or-later
// The typed quiz: passes over the entries not yet known, a second attempt after a wrong answer,
// a graded result after every pass, until a pass has no wrong answer.
#include "memory/memory.h"
#include "pc/text.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "training/matching.h"
#include "training/results.h"
#include "training/training.h"
#include "vocab/file_select.h"
#include "vocab/input_window.h"
#include "vocab/line_edit.h"
#include "vocab/vocab_list.h"

namespace {

// Runs the quiz on the vocabulary list itself: an entry answered right has both sides overwritten
// with the marker, and that keeps it out of later passes. TypedQuiz brackets the run with the
// lesson memory, QuizPasses shuffles and counts, WalkList steps through the slots, and AskEntry
// judges one entry and reports whether the quiz goes on. Counters holds the figures of the current
// pass, CurrentEntry tells the Shift-F1 hook what is being asked, and LastKey carries the key that
// ended the field.
constexpr char kBlock = '\xDB';
constexpr int kMaxPasses = 32760;

// Each phrase is padded to ten cells, because Praise draws the shadow and erases the box with
// fixed widths.
constexpr std::string_view PraisePhrases[10] = {
    " Richtig! ", "   Gut!   ", "  Okay !  ", " Gut so ! ", " Stimmt ! ",
    " Superb ! ", "  O.k. !  ", " Klasse ! ", " Korrekt! ", "  Cool !  ",
};

PassCounters Counters;

// Shift-F1: both sides of the entry being asked, until a key is pressed.
void ShowAnswer(std::uint8_t& key) {
  // With CurrentEntry outside the slots both texts stay empty and the list is not read.
  VocabText foreign, german;
  if (CurrentEntry >= 0 && CurrentEntry < kVocabSlots) {
    foreign = VocabList.Foreign[CurrentEntry];
    german = VocabList.German[CurrentEntry];
  }
  FillBackground(1, 4);
  ShowMessage(1, 9, attr::Inverse, foreign);
  ShowMessage(2, 7, attr::Inverse, german);
  key = ReadKey();
  EmptyKeyboard(key);
  // The key that closed the display is dropped here, so it does not count as input to the answer
  // field.
  key = keys::NoAction;
  ShowMessage(1, 8, attr::Inverse, foreign);
  ShowMessage(2, 10, attr::Inverse, german);
  FillBackground(1, 4);
}

bool AnswerKey(std::uint8_t& scan) {
  if (scan == keys::ShiftF1) ShowAnswer(scan);
  return false;
}

bool IsKnown(int i) { return VocabList.Foreign[i] == KnownMarker; }

// The words themselves are lost from the list, so a caller that still wants to show them must have
// copied them first. Both sides get the marker because WalkList takes an empty side for the end of
// the list.
void MarkKnown(int i) {
  VocabList.Foreign[i] = KnownMarker;
  VocabList.German[i] = KnownMarker;
}

// Marks from earlier passes count as known: with 10 entries of which 7 are marked, toAsk and
// remaining both start at 3.
void StartCounters() {
  Counters = PassCounters{};
  Counters.entries = VocabCount();
  for (int i = 0; i < Counters.entries; ++i)
    if (IsKnown(i)) ++Counters.known;
  Counters.toAsk = Counters.entries - Counters.known;
  Counters.remaining = Counters.toAsk;
}

void DrawStatisticsBox(int pass) {
  DrawDoubleFrame(3, 18, 77, 22, attr::Inverse);
  WriteAt(20, 18, " VOKABEL-STATISTIK (Abfragedurchgang: " + IntText(pass) + ") ", attr::Inverse);
  WriteAt(6, 19, "Richtig", attr::Inverse);
  WriteAt(69, 19, "Falsch", attr::Inverse);
  WriteAt(9, 20, "0%", attr::Inverse);
  WriteAt(72, 20, "0%", attr::Inverse);
  WriteAt(16, 20, "0%          25%         50%         75%       100%", attr::Inverse);
  FillAt(16, 19, 50, ' ', attr::Normal);
  if (Counters.toAsk > 1)
    WriteAt(5, 21, "Es werden " + IntText(Counters.toAsk) + " Vokabeln abgefragt.", attr::Inverse);
  else
    WriteAt(5, 21, "Es wird 1 Vokabel abgefragt.", attr::Inverse);
  DrawShadow(3, 18, 77, 22);
}

void DrawQuizScreen(int pass) {
  MouseHide();
  FillBackground(1, 24);
  MouseShow();
  InputWindow();
  MouseMoveTo(2, 5);
  MouseHide();
  WriteAt(40 - static_cast<int>(CurrentFileName.size()), 6, " ABFRAGE - " + CurrentFileName + " ", attr::Inverse);
  if (CurrentLanguage == kEnglish) FillAt(5, 15, 75, kShade, attr::Normal);
  DrawStatisticsBox(pass);
  MouseShow();
}

void UpdateStatistics() {
  Counters.remaining = Counters.toAsk - Counters.right - Counters.wrong;
  int answered = Counters.right + Counters.wrong;
  // Before the first answer the division would be by zero; the percentages then keep their value
  // from StartCounters.
  if (answered > 0) {
    // The share of right answers to the nearest per cent, halves upward.
    Counters.rightPercent = (200 * Counters.right + answered) / (2 * answered);
    // Taken as the complement, so the two figures add up to 100 despite rounding: 2 right and 1
    // wrong give 403 / 6 = 67 and 33.
    Counters.wrongPercent = 100 - Counters.rightPercent;
  }
  MouseHide();
  // Today's spelling is two characters longer; the line still ends inside the frame.
  FillAt(5, 21, SchoolTexts ? 72 : 70, ' ', attr::Inverse);
  // The bar has 50 cells, one for two per cent: 67 per cent fills 33 cells and leaves 17 for the
  // wrong share.
  int b = Counters.rightPercent / 2;
  FillAt(16, 19, b, kShade, attr::Normal);
  FillAt(16 + b, 19, 50 - b, kShade, attr::Inverse);
  WriteAt(6, 20, RightAligned(Counters.rightPercent, 4) + "%", attr::Inverse);
  WriteAt(69, 20, RightAligned(Counters.wrongPercent, 4) + "%", attr::Inverse);
  // In a pass of one entry the line just blanked stays empty, as this wording is plural.
  if (Counters.toAsk > 1)
    WriteAt(5, 21,
            "Von " + IntText(Counters.toAsk) + " Vokabeln " + IntText(Counters.right) +
                Wording(" gewußt und "_cp, " gewusst und ") + IntText(Counters.wrong) +
                Wording(" nicht gewußt. Noch "_cp, " nicht gewusst. Noch ") + IntText(Counters.remaining) +
                " Vokabel(n).",
            attr::Inverse);
  MouseShow();
}

// The notice panel over rows 2 to last (3 or 4), with its shadow.
void DrawPanel(int last) {
  for (int row = 2; row <= last; ++row) FillAt(3, row, 75, kBlock, attr::Normal);
  DrawShadow(3, 2, 77, last);
}

// Reads the answer into input; the field starts with what input holds. Returns the ending key.
std::uint8_t ReadAnswer(Str& input) {
  // Other keys that end the field, such as the arrows, only reopen it with the text typed so far.
  do {
    LineEdit(27, 11, 49, kEditQuizMode, PrintableSet, input, LastKey, AnswerHooks);
  } while (LastKey != keys::Enter && LastKey != keys::Esc);
  return LastKey;
}

void Praise() {
  ShowMessage(25, 0, attr::Black, "");
  MouseHide();
  WriteAt(36, 2, PraisePhrases[Random(10)], attr::BlinkInverse);
  FillAt(38, 3, 10, kShade, attr::Normal);
  MouseShow();
  Delay(1100);
  MouseHide();
  // Fourteen cells from column 35 cover both the phrase (36 to 45) and its shadow (38 to 47).
  FillAt(35, 2, 14, kShade, attr::Inverse);
  FillAt(35, 3, 14, kShade, attr::Inverse);
  MouseShow();
}

// Waits at a notice; false when the user went home from there.
bool WaitAtNotice() {
  std::uint8_t cont = 1;
  WaitForUser(cont);
  if (cont == 0) {
    // Going home from a notice is made to look like Esc in the field, so LastKey agrees with the
    // false result.
    LastKey = keys::Esc;
    return false;
  }
  MouseHide();
  // One row more than the tallest panel, to take away its shadow as well.
  FillBackground(2, 5);
  MouseShow();
  return true;
}

bool ShowAccepted(const VocabText& stored) {
  MouseHide();
  DrawPanel(4);
  WriteAt(4, 2, "In der Vokabeldatei steht als Übersetzung hierfür eigentlich:"_cp, attr::Inverse);
  WriteAt(4, 3, "\"" + stored + "\"", attr::Inverse);
  WriteAt(4, 4, "Deine Eingabe war aber auch okay! Drücke eine Taste..."_cp, attr::Inverse);
  MouseShow();
  return WaitAtNotice();
}

bool ShowWrong(const VocabText& stored, bool answered) {
  ShowMessage(25, 0, attr::Black, "");
  MouseHide();
  DrawPanel(4);
  if (answered) {
    WriteAt(4, 2, "Möglicherweise hast Du dich ja nur vertippt, die richtige Übersetzung"_cp, attr::Inverse);
    WriteAt(4, 3, "wäre aber: \""_cp, attr::Inverse);
  } else {
    WriteAt(4, 2, "Die richtige Übersetzung dieser Vokabel, wie sie in der Vokabeldatei"_cp, attr::Inverse);
    WriteAt(4, 3, "steht, ist:\"", attr::Inverse);
  }
  WriteAt(4, 4, "Drücke bitte eine beliebige Taste..."_cp, attr::Inverse);
  // Both lead-ins above are twelve cells long from column 4, so the word follows directly at
  // column 16; a changed wording must keep that length.
  WriteAt(16, 3, stored + "\"", attr::Inverse);
  MouseShow();
  return WaitAtNotice();
}

// Asks entry i. False when the user left the quiz (Esc in the field or at a notice).
bool AskEntry(int i, int direction) {
  MouseHide();
  FillAt(27, 9, 49, ' ', attr::Normal);
  FillAt(27, 11, 49, ' ', attr::Normal);
  MouseShow();
  ShowMessage(25, 3, attr::Normal, "Übersetze die Vokabel und drücke dann [ENTER]. Drücke [ESC] zum Abbrechen."_cp);

  AnswerSide = AnswerSideFor(direction);
  // The side as loaded: every attempt is judged against it and it is what the notices show.
  const VocabText stored = AnswerSide == Side::Foreign ? VocabList.Foreign[i] : VocabList.German[i];

  MouseHide();
  if (AnswerSide == Side::Foreign) {
    WriteAt(5, 9, "Deutsche Vokabel    :", attr::Inverse);
    WriteAt(27, 9, VocabList.German[i], attr::Normal);
  } else {
    WriteAt(5, 9, CurrentLanguage == kEnglish ? "Englische Vokabel   :"_cp : "Französische Vokabel:"_cp, attr::Inverse);
    WriteAt(27, 9, VocabList.Foreign[i], attr::Normal);
  }
  WriteAt(5, 11, "Deine Übersetzung   :"_cp, attr::Inverse);
  MouseShow();

  // Must be set before the field opens, since Shift-F1 looks up its entry through it.
  CurrentEntry = i;
  Str input;
  if (ReadAnswer(input) == keys::Esc) return false;
  // Runs at most twice: a second miss fails the attempt test below and ends as wrong.
  for (int attempt = 1;; ++attempt) {
    // Matching works on a copy, so input keeps the text as typed and the second field starts with
    // it.
    Str answer = input;
    MatchVerdict verdict = MatchAnswer(stored, answer, CurrentLanguage, AnswerSide);
    if (verdict == MatchVerdict::Right) {
      NoteAnswer(i, AnswerOutcome::Right, attempt);
      Praise();
      MarkKnown(i);
      ++Counters.right;
      return true;
    }
    if (verdict == MatchVerdict::Accepted) {
      // Noted and counted before the notice, so the answer stands even if the user goes home from
      // there.
      NoteAnswer(i, AnswerOutcome::Accepted, attempt);
      ++Counters.right;
      bool stay = ShowAccepted(stored);
      MarkKnown(i);
      return stay;
    }
    // An empty answer gets no second attempt; it falls through to the wrong branch at once.
    if (attempt == 1 && !answer.empty()) {
      MouseHide();
      DrawPanel(3);
      WriteAt(4, 2, "Deine Übersetzung stimmt mit der aus der Vokabeldatei noch nicht"_cp, attr::Inverse);
      WriteAt(4, 3, "überein. Du erhältst einen zweiten Eingabeversuch."_cp, attr::Inverse);
      WriteAt(5, 11, "2. Eingabeversuch   :", attr::Inverse);
      MouseShow();
      std::uint8_t key = ReadAnswer(input);
      MouseHide();
      FillBackground(2, 4);
      MouseShow();
      // Esc in the second field leaves the first miss unrecorded: neither NoteAnswer nor the
      // counters have seen it.
      if (key == keys::Esc) return false;
      continue;
    }
    // The entry is not marked, which is what brings it back in the next pass.
    NoteAnswer(i, AnswerOutcome::Wrong, attempt);
    ++Counters.wrong;
    return ShowWrong(stored, !answer.empty());
  }
}

// One pass over the list in its shuffled order. False when the user left the quiz.
bool WalkList(int direction) {
  int i = 0;
  for (;;) {
    while (i < kVocabSlots && IsKnown(i)) ++i;
    // Marked entries have been skipped by now, so an empty side here means the end of the list.
    if (i >= kMaxVocabEntries || VocabList.Foreign[i].empty() || VocabList.German[i].empty()) return true;
    if (!AskEntry(i, direction)) return false;
    UpdateStatistics();
    ++i;
    if (i >= kMaxVocabEntries || (VocabList.Foreign[i].empty() && VocabList.German[i].empty())) return true;
  }
}

void QuizPasses(int direction) {
  ShowMessage(25, 0, attr::Black, "");
  ClearGradeHistory(GradeHistory);
  for (int pass = 1;; ++pass) {
    ShuffleList();
    ShuffleList();
    // Has to follow the shuffles, which would otherwise undo its order.
    if (DueFirstOrder) PutDueFirst();
    // Comes before the screen is drawn, because the statistics box prints toAsk.
    StartCounters();
    DrawQuizScreen(pass);
    if (!WalkList(direction)) {
      RedrawHome();
      return;
    }
    ShowPassResult(Counters, pass, GradeHistory);
    NotePassGrade(GradeScale(Counters.rightPercent).halves);
    std::uint8_t cont = 1;
    WaitForUser(cont);
    ShowMessage(25, 0, attr::Black, "");
    // Leaves without the goodbye box, as does quitting in the middle of a pass.
    if (cont == 0) return;
    // Wrong entries alone call for another pass: 7 right and 3 wrong of 10 lead to a pass of 3.
    if (Counters.wrong == 0 || pass + 1 > kMaxPasses) break;
  }
  ShowGoodbye(1500);
}

}  // namespace

// The answer field closes with the input window's and the file dialog's close boxes.
const LineEditHooks AnswerHooks{InputWindowCloseBox, FileDialogCloseBox, AnswerKey, ClickAccentPalette,
                                InputWindowBottomRow};

// The memory is open before the first NoteAnswer or NotePassGrade, and QuizPasses returns here on
// each of its ways out, so an abandoned quiz is closed like a finished one.
void TypedQuiz(int direction) {
  OpenLessonMemory();
  QuizPasses(direction);
  CloseLessonMemory(RunKind::Quiz, direction);
}
