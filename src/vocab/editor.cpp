// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary editor: remarks, then the entries one by one, then sort, filter and save.
#include "vocab/editor.h"

#include "pc/host.h"
#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/file_select.h"
#include "vocab/input_window.h"
#include "vocab/line_edit.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kFieldColumn = 27;
constexpr int kForeignRow = 9;
constexpr int kGermanRow = 11;
constexpr int kFieldWidth = 49;
constexpr int kRemarkColumn = 18;
constexpr int kRemarkWidth = 58;

bool English() { return CurrentLanguage == kEnglish; }

template <std::size_t N>
void StripBlanks(Text<N>& t) {
  std::size_t lead = 0;
  while (lead < t.size() && t[lead] == ' ') ++lead;
  t.erase(0, lead);
  while (!t.empty() && t.back() == ' ') t.pop_back();
}

// Replaces every pair of blanks by one, left to right, going on behind each replacement.
template <std::size_t N>
void HalveBlankRuns(Text<N>& t) {
  Text<N> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    out += t[i];
    if (t[i] == ' ' && i + 1 < t.size() && t[i + 1] == ' ') ++i;
  }
  t = out;
}

}  // namespace

void TidyText(VocabText& text) {
  StripBlanks(text);
  for (int pass = 0; pass < 3; ++pass) HalveBlankRuns(text);
}

namespace {

void RemoveSlot(int slot) {
  for (int k = slot; k < kVocabSlots - 1; ++k) {
    VocabList.Foreign[k] = VocabList.Foreign[k + 1];
    VocabList.German[k] = VocabList.German[k + 1];
  }
  VocabList.Foreign[kVocabSlots - 1].clear();
  VocabList.German[kVocabSlots - 1].clear();
}

void ShowField(int row, int width, int column, std::string_view text) {
  FillAt(column, row, width, ' ', attr::Normal);
  WriteAt(column, row, text, attr::Normal);
}

void ShowEntry(int i) {
  ShowField(kForeignRow, kFieldWidth, kFieldColumn, VocabList.Foreign[i]);
  ShowField(kGermanRow, kFieldWidth, kFieldColumn, VocabList.German[i]);
}

void ShowLabels() {
  WriteAt(5, kForeignRow, English() ? "Englische Vokabel   :"_cp : "Französische Vokabel:"_cp, attr::Inverse);
  WriteAt(5, kGermanRow, "Deutsche Übersetzung:"_cp, attr::Inverse);
}

void ShowForeignPrompt(int number) {
  if (English())
    ShowMessage(25, 3, attr::Normal,
                "Tippe die "_cp + IntText(number) + ". englische Vokabel ein und drücke dann [ENTER]."_cp);
  else
    ShowMessage(25, 3, attr::Normal,
                "Tippe die "_cp + IntText(number) + ". französische Vokabel ein. (Akzente mit der Maus anklicken)"_cp);
}

void ShowRemark(int row, const Str& remark) { ShowField(row, kRemarkWidth, kRemarkColumn, remark); }

bool ListCleared = false;  // the last word field ended with Ctrl-F10

bool ClearListKey(std::uint8_t& scan) {
  if (scan != keys::CtrlF10) return false;
  ClearVocabList();
  ListCleared = true;
  scan = keys::Esc;
  return true;
}

void EditSide(int row, VocabText& side) {
  Str text(side);
  ListCleared = false;
  LineEdit(kFieldColumn, row, kFieldWidth, kEditWordMode, PrintableSet, text, LastKey, WordFieldHooks);
  side = text;
  TidyText(side);
}

bool SortKeyLess(const VocabText& a, const VocabText& b) {
  auto key = [](const VocabText& w) {
    VocabText k(w);
    if (!k.empty() && k[0] >= 'a' && k[0] <= 'z') k[0] = static_cast<char>(k[0] - 'a' + 'A');
    return k;
  };
  return key(a).view() < key(b).view();
}

void SwapSlots(int a, int b) {
  VocabText f = VocabList.Foreign[a], g = VocabList.German[a];
  VocabList.Foreign[a] = VocabList.Foreign[b];
  VocabList.German[a] = VocabList.German[b];
  VocabList.Foreign[b] = f;
  VocabList.German[b] = g;
}

void ClearProgressBox() {
  FillAt(24, 3, 31, '\xB0', attr::Inverse);
  FillAt(26, 4, 31, '\xB0', attr::Inverse);
}

// Closes up the list before it is sorted: the entries first, then the lines read with an empty
// side that nobody touched (a save writes them back as they were read); every other slot with an
// empty side goes, so that no entry is lost behind a gap (a slot emptied in its foreign-word
// field, the slots Ctrl-F10 emptied in front of the one it kept). Returns how many of those had
// exactly one empty side, not counting skip, the slot that kept its field's text after Ctrl-F10;
// kept tells how many read lines stay.
int RemoveIncompleteEntries(int skip, int& kept) {
  static VocabColumns keptSlots;
  kept = 0;
  int dropped = 0, entries = 0;
  ForgetKeptLineUse();
  for (int k = 0; k < kMaxVocabEntries; ++k) {
    bool noForeign = VocabList.Foreign[k].empty(), noGerman = VocabList.German[k].empty();
    if (!noForeign && !noGerman) {
      VocabList.Foreign[entries] = VocabList.Foreign[k];
      VocabList.German[entries] = VocabList.German[k];
      ++entries;
    } else if (KeptLineOf(k, true) != nullptr) {
      keptSlots.Foreign[kept] = VocabList.Foreign[k];
      keptSlots.German[kept] = VocabList.German[k];
      ++kept;
    } else if (noForeign != noGerman && k != skip) {
      ++dropped;
    }
  }
  ForgetKeptLineUse();
  for (int k = entries; k < kVocabSlots; ++k) {
    bool fromKept = k - entries < kept;
    VocabList.Foreign[k] = fromKept ? keptSlots.Foreign[k - entries] : VocabText();
    VocabList.German[k] = fromKept ? keptSlots.German[k - entries] : VocabText();
  }
  return dropped;
}

}  // namespace

const LineEditHooks WordFieldHooks{InputWindowCloseBox, nullptr, ClearListKey, ClickAccentPalette,
                                   InputWindowBottomRow};

namespace {

// The quicksort of the editor; drawing, each level shows that it sorts.
void SortRange(int first, int last, bool draw) {
  if (draw) {
    WriteAt(24, 3, " Vokabelliste wird sortiert... ", attr::Inverse);
    FillAt(26, 4, 31, '\xB0', attr::Normal);
  }
  VocabText p = VocabList.Foreign[(first + last) / 2];
  int a = first, b = last;
  do {
    while (SortKeyLess(VocabList.Foreign[a], p)) ++a;
    while (SortKeyLess(p, VocabList.Foreign[b])) --b;
    if (a <= b) {
      SwapSlots(a, b);
      ++a;
      --b;
    }
  } while (a <= b);
  if (first < b) SortRange(first, b, draw);
  if (a < last) SortRange(a, last, draw);
}

}  // namespace

void SortVocabList(int first, int last) { SortRange(first, last, true); }
void SortEntries(int first, int last) { SortRange(first, last, false); }

int RemoveAdjacentDuplicates() {
  int last = VocabCount() - 1;
  int j = 0, removed = 0;
  while (j < last) {
    if (VocabList.Foreign[j] == VocabList.Foreign[j + 1] && VocabList.German[j] == VocabList.German[j + 1]) {
      for (int k = j; k < last; ++k) {
        VocabList.Foreign[k] = VocabList.Foreign[k + 1];
        VocabList.German[k] = VocabList.German[k + 1];
      }
      VocabList.Foreign[last].clear();
      VocabList.German[last].clear();
      last = VocabCount() - 1;
      ++removed;
      --j;
    }
    ++j;
  }
  return removed;
}

void FilterDuplicates() {
  WriteAt(24, 3, " Doppelte Vokabeln filtern.... ", attr::Alarm);
  FillAt(26, 4, 31, '\xB0', attr::Normal);
  RemoveAdjacentDuplicates();
  ClearProgressBox();
}

void EditRemarks(Str& remark1, Str& remark2) {
  MouseHide();
  InputWindow();
  WriteAt(4, 6, "════"_cp, attr::Inverse);
  WriteAt(26, 7, " INFORMATIONEN ZUR VOKABELDATEI ", attr::Inverse);
  WriteAt(5, 9, "Anmerkungen: ", attr::Inverse);
  WriteAt(5, 10, "zu den", attr::Inverse);
  WriteAt(5, 11, "Vokabeln   : ", attr::Inverse);
  ShowRemark(kForeignRow, remark1);
  ShowRemark(kGermanRow, remark2);
  MouseMoveTo(2, 5);
  MouseShow();
  if (English()) MouseHide();
  TheHost->SetCloseAnswer(Host::CloseAnswer::Advance);
  do {
    ShowMessage(25, 3, attr::Normal, "Bitte gib eine Bemerkung zur Vokabeldatei ein (z.B. die Lektionsnummer).");
    do {
      LineEdit(kRemarkColumn, kForeignRow, kRemarkWidth, kEditRemarkMode, PrintableSet, remark1, LastKey,
               InputWindowHooks);
      StripBlanks(remark1);
      ShowRemark(kForeignRow, remark1);
    } while (LastKey == keys::Up);
    ShowMessage(25, 3, attr::Normal, "Jetzt bitte das Thema der Lektion oder eine weitere Notiz eingeben.");
    LineEdit(kRemarkColumn, kGermanRow, kRemarkWidth, kEditRemarkMode, PrintableSet, remark2, LastKey,
             InputWindowHooks);
    StripBlanks(remark2);
    ShowRemark(kGermanRow, remark2);
  } while (LastKey != keys::Enter && LastKey != keys::Down);
  TheHost->SetCloseAnswer(Host::CloseAnswer::Leave);
  InputWindow();
  ShowForeignPrompt(1);
  if (English()) MouseShow();
}

namespace {

bool HasForeign(const VocabColumns& list, int slot) { return !list.Foreign[slot].empty(); }
// A slot the cursor may move to: a line read with only its translation is reached to be mended.
bool HasText(const VocabColumns& list, int slot) { return HasForeign(list, slot) || !list.German[slot].empty(); }

// On from a translation to the foreign word of the next slot, or to the end behind the last one.
EditorCursor NextEntry(int slot) {
  if (slot >= kMaxVocabEntries) return {EditorField::End, kMaxVocabEntries};
  return {EditorField::Foreign, slot};
}

// Down from the translation of slot: never into the empty entry behind the list.
EditorCursor Down(int slot, const VocabColumns& list) {
  if (slot < kMaxVocabEntries - 1 && !HasText(list, slot + 1)) return {EditorField::German, slot < 0 ? 0 : slot};
  return NextEntry(slot + 1);
}

// The text of the field the cursor has come to: the fields show its slot, and its prompt stands on
// row 25 unless the remark screen has just put the first entry's there.
void ShowCursorField(EditorCursor at, EditorCursor from, bool removed) {
  if (at.field == EditorField::Foreign) {
    ShowEntry(at.slot);
    if (from.field != EditorField::Remarks) ShowForeignPrompt(at.slot + 1);
  } else if (from.field != EditorField::German) {
    ShowEntry(at.slot);
    ShowMessage(25, 3, attr::Normal,
                " Gib die deutsche Übersetzung dafür ein. ([ESC]=Speichern/[STRG-F10]=Löschen)"_cp);
  } else if (removed || from.slot != at.slot) {
    ShowEntry(at.slot);  // staying in a translation field: the foreign word shown is the slot's own
  }
}

// The end of editing: incomplete entries out, sorted, duplicates filtered, saved; an emptied list
// deletes its file.
void SaveEditedList(int clearedSlot) {
  int kept = 0;
  int dropped = RemoveIncompleteEntries(clearedSlot, kept);
  ShowCutNoticeBeforeSave();
  int last = VocabCount() - 1;
  if (last >= 1) SortVocabList(0, last);
  ClearProgressBox();
  last = VocabCount() - 1;
  if (last > 0) FilterDuplicates();
  SaveVocabFile();
  // Only the user's own emptying deletes the file. Entries dropped as incomplete leave it saved
  // with its header (and the previous version as the backup), whatever is left of the list.
  bool anyForeign = false;
  for (int k = 0; k < kMaxVocabEntries; ++k) anyForeign |= HasForeign(VocabList, k);
  if (!anyForeign && dropped == 0 && kept == 0) DeleteFile(CurrentFileOnDisk());
  if (dropped > 0) {
    ShowMessage(25, 3, attr::Bright,
                "Hinweis: "_cp + IntText(dropped) + " unvollständige Vokabel(n) nicht gespeichert."_cp);
    Delay(3000);
  }
  if (kept > 0) {
    ShowMessage(25, 3, attr::Bright,
                "Hinweis: "_cp + IntText(kept) + " Vokabel(n) mit leerer Seite unverändert gespeichert."_cp);
    Delay(3000);
  }
}

}  // namespace

EditorCursor Move(EditorCursor at, std::uint8_t key, const VocabColumns& list) {
  const int i = at.slot;
  switch (at.field) {
    case EditorField::Remarks: return {EditorField::Foreign, 0};
    case EditorField::End: return at;
    case EditorField::Foreign:
      switch (key) {
        case keys::PgDn: return {EditorField::German, i + 10 <= kMaxVocabEntries && HasText(list, i + 10) ? i + 10 : i};
        case keys::PgUp: return {EditorField::German, i >= 10 && HasText(list, i - 10) ? i - 10 : i};
        case keys::Up: return i == 0 ? EditorCursor{EditorField::Remarks, 0} : EditorCursor{EditorField::German, i - 1};
        default: return {EditorField::German, i};
      }
    case EditorField::German:
      switch (key) {
        case keys::Up: return {EditorField::Foreign, i};
        case keys::Esc: return {EditorField::End, i + 1};
        case keys::Down: return Down(i, list);
        // The page keys act as Down from ten entries further on, or from ten back and one more.
        case keys::PgDn: return Down(i + 10 <= kMaxVocabEntries && HasText(list, i + 10) ? i + 10 : i, list);
        case keys::PgUp: return Down(i >= 10 && HasText(list, i - 10) ? i - 11 : i - 1, list);
        default: return NextEntry(i + 1);
      }
  }
  return at;
}

bool EditorHoldsList = false;

void VocabEditor() {
  Remark1.clear();
  Remark2.clear();
  CurrentFileName.clear();
  CurrentFileEncoding = LessonEncoding::Cp437;  // a new file is code page 437; a load sets its own
  LastLoad = LoadReport{};
  ClearVocabList();
  ShowMessage(25, 0, attr::Black, "");
  ChooseOrCreateFile();
  if (CurrentLanguage == kChoiceCancelled) return;
  EditorHoldsList = true;

  FillBackground(1, 24);
  EditRemarks(Remark1, Remark2);
  InputWindow();
  ShowLabels();
  FillAt(kFieldColumn, kForeignRow, kFieldWidth, ' ', attr::Normal);
  FillAt(kFieldColumn, kGermanRow, kFieldWidth, ' ', attr::Normal);
  MouseMoveTo(2, 5);

  int clearedSlot = -1;  // the slot that kept its field's text when Ctrl-F10 emptied the list
  EditorCursor at{EditorField::Foreign, 0}, from{EditorField::End, -1};
  bool removed = false;  // the last translation field emptied its slot, which has gone
  while (at.field != EditorField::End) {
    if (at.field == EditorField::Remarks) {
      EditRemarks(Remark1, Remark2);
      ShowLabels();
    } else {
      ShowCursorField(at, from, removed);
      removed = false;
      bool foreign = at.field == EditorField::Foreign;
      EditSide(foreign ? kForeignRow : kGermanRow, foreign ? VocabList.Foreign[at.slot] : VocabList.German[at.slot]);
      if (LastKey == keys::Esc && ListCleared) clearedSlot = at.slot;
      if (!foreign && VocabList.Foreign[at.slot].empty() && VocabList.German[at.slot].empty()) {
        RemoveSlot(at.slot);
        if (clearedSlot > at.slot)
          --clearedSlot;
        else if (clearedSlot == at.slot)
          clearedSlot = -1;
        removed = true;
      }
    }
    from = at;
    at = Move(at, LastKey, VocabList);
  }
  SaveEditedList(clearedSlot);
  EditorHoldsList = false;
  RedrawHome();
  CurrentLanguage = kNoLanguage;
  LastKey = keys::NoKey;
}
