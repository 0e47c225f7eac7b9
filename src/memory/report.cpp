// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/report.h"

#include <algorithm>
#include <cstdio>

#include "platform/std_streams.h"
#include "vocab/vocab_list.h"

namespace {

// Compared with counts from Columns, never with byte lengths, since umlauts, arrows and "…" take
// several bytes in UTF-8 but one column on the line.
constexpr std::size_t kLineWidth = 80;
constexpr int kRunsShown = 5;
// Fach, gefr., richt., akz., falsch, zuletzt and fällig take this much before the words.
constexpr std::size_t kWordsColumn = 50;

// Columns a UTF-8 text takes: one per character.
std::size_t Columns(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so "fällig" has seven
  // bytes but gives 6.
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A text already as wide as the column comes back whole, never cut; right puts the blanks in
// front, as the numbers of EntryLine need.
std::string Padded(std::string s, std::size_t width, bool right = false) {
  std::size_t have = Columns(s);
  if (have >= width) return s;
  std::string pad(width - have, ' ');
  return right ? pad + s : s + pad;
}

// Two digits per field give 8 columns, or 14 with the time; the widths in EntryLine and RunLine
// count on that.
std::string DateText(Minutes m, bool withTime) {
  DateTime t = DateTimeOf(m);
  char buf[32];
  if (withTime)
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d %02d:%02d", t.day, t.month, t.year % 100, t.hour, t.minute);
  else
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", t.day, t.month, t.year % 100);
  return buf;
}

// Halves 9 gives "4,5" and 2 gives "1".
std::string GradeText(std::uint8_t halves) { return std::to_string(halves / 2) + (halves % 2 != 0 ? ",5" : ""); }

std::string DirectionText(int direction, Language language) {
  std::string foreign = language == kEnglish ? "Englisch" : "Französisch";
  if (direction == kGermanToForeign) return "Deutsch → " + foreign;
  if (direction == kForeignToGerman) return foreign + " → Deutsch";
  // Any other direction is shown as both ways.
  return "Deutsch ↔ " + foreign;
}

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "  02.03.20 16:45 Abfrage      Deutsch → Englisch     Noten 4,5 2,5 1"; a run of more passes than
// its grades kept, or of more grades than fit, names its passes and shows its latest grades.
std::string RunLine(const RunMemory& r, Language language) {
  std::string line = "  " + DateText(r.when, true) + " " +
                     Padded(r.kind == RunKind::Quiz ? "Abfrage" : "Karteikarten", 13) +
                     Padded(DirectionText(r.direction, language), 23);
  // Flashcard runs end after the direction, whose padding would otherwise leave blanks at the end
  // of the line.
  if (r.kind == RunKind::Flashcards) return WithoutTrailingBlanks(line);
  std::string passes = std::to_string(r.passes) + (r.passes == 1 ? " Durchgang" : " Durchgänge") + ", ";
  // The text before the grades takes 53 columns. Each round drops one more of the oldest grades
  // until the line fits. Six passes of grades like "4,5" would need 82 columns; once a grade is
  // dropped, "6 Durchgänge, " and " …" need room too, so only the latest grade stays, at 78.
  for (int first = 0; first <= r.gradeCount; ++first) {
    std::string grades;
    for (int g = first; g < r.gradeCount; ++g) grades += " " + GradeText(r.grades[g]);
    // Only when every pass has its grade on the line can the number of passes be left out.
    bool all = first == 0 && r.gradeCount == r.passes;
    std::string text = line + (all ? "" : passes) + "Noten" + (first > 0 ? " …" : "") + grades;
    // Without grades the word "Noten" goes too, and substr takes off the ", " that was to lead up
    // to it.
    if (r.gradeCount == 0) text = line + passes.substr(0, passes.size() - 2);
    if (Columns(text) <= kLineWidth) return text;
  }
  return line + passes.substr(0, passes.size() - 2);
}

// "foreign = german", cut with "…" to the room left on the line.
std::string WordsText(const EntryMemory& e) {
  std::string text = Utf8OfCp437(e.foreign) + " = " + Utf8OfCp437(e.german);
  std::size_t room = kLineWidth - kWordsColumn;
  if (Columns(text) <= room) return text;
  std::string cut;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool start = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    // Stops where the 30th character begins: 29 whole characters stay and "…" fills the last
    // column, and no UTF-8 sequence is split.
    if (start && ++n == room) break;
    cut += text[i];
  }
  return cut + "…";
}

std::string EntryLine(const EntryMemory& e, Minutes now) {
  std::string line = "  " + Padded(std::to_string(e.box), 4, true);
  line += " " + Padded(std::to_string(e.asked), 5, true);
  line += " " + Padded(std::to_string(e.right), 6, true);
  line += " " + Padded(std::to_string(e.accepted), 4, true);
  line += " " + Padded(std::to_string(e.wrong), 6, true);
  line += " " + Padded(e.last == kNever ? "nie" : DateText(e.last, false), 8);
  line += " " + Padded(IsDue(e, now) ? "jetzt" : DateText(DueAt(e), false), 8);
  return line + " " + WordsText(e);
}

// Overwritten by each LoadWithMemory, so a reference into it holds one lesson only until the next
// load.
LessonMemory g_report;

// The lesson in the list and its memory, its entries in g_report in the order of the list;
// false (with a line in errors) when the lesson cannot be read.
bool LoadWithMemory(std::string_view lesson, std::string& errors, bool& damaged) {
  damaged = false;
  std::string name(lesson);
  if (!FileExists(name) || !IsVocabFile(name)) {
    errors += "wfalk: " + name + " ist keine Wortfalke-Vokabeldatei.\n";
    return false;
  }
  // Must come before MemoryOfList, which goes by the entries now in the list.
  LoadVocabFile(name);
  static LessonMemory file;
  std::string bytes;
  // Reads the file directly instead of through LoadLessonMemory, so a damaged one is only noted
  // here and not renamed.
  int code = ReadMemoryFile(MemoryFileName(lesson), bytes);
  if (code == 0) {
    // A readable file that names another lesson's path counts as damaged too.
    damaged = !ParseMemoryText(bytes, file) || !(file.path == lesson);
  } else {
    // Codes 2 and 3 are not taken as damage: the lesson then appears as one never asked.
    damaged = code != 2 && code != 3;
  }
  // file is static and may still hold the lesson loaded before, or part of a damaged text; without
  // this its runs would turn up under this lesson.
  if (code != 0 || damaged) file = LessonMemory{};
  MemoryOfList(Str(lesson), file, g_report);
  return true;
}

}  // namespace

std::string LessonMemoryReport(std::string_view lesson, Minutes now, std::string& errors) {
  bool damaged = false;
  if (!LoadWithMemory(lesson, errors, damaged)) return "";
  Language language = CurrentLanguage;
  std::string out = "Lektion " + std::string(lesson) + "\n";
  // The 1 is for the newline already in out: a path of up to 72 columns is shown whole.
  if (Columns(out) > kLineWidth + 1)
    out = "Lektion …" + std::string(lesson.substr(lesson.size() - (kLineWidth - 10))) + "\n";
  if (damaged) out += "  Der Lernstand ist beschädigt; die nächste Abfrage legt ihn beiseite.\n";

  const LessonMemory& m = g_report;
  std::vector<int> order;
  for (int i = 0; i < m.entryCount; ++i) order.push_back(i);
  // Sorts indices, not the large entries; being stable, it leaves equally weak entries in the
  // order of the lesson.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Weaker(m.entries[a], m.entries[b]); });
  int asked = 0, due = 0;
  for (int i = 0; i < m.entryCount; ++i) {
    asked += m.entries[i].asked > 0;
    due += IsDue(m.entries[i], now);
  }
  out += "  " + std::to_string(m.entryCount) + " Vokabel(n), davon " + std::to_string(asked) + " schon abgefragt, " +
         std::to_string(due) + " fällig.\n";
  if (m.runCount == 0 && asked == 0) return out + "  Noch kein Lernstand: die Lektion wurde noch nicht abgefragt.\n";

  out += "\nLetzte Läufe (die neuesten zuerst):\n";
  // Runs are stored oldest first, so this goes backwards: of 20 runs it shows 19 down to 15.
  for (int i = m.runCount - 1; i >= 0 && i >= m.runCount - kRunsShown; --i) out += RunLine(m.runs[i], language) + "\n";
  if (m.runCount == 0) out += "  keine\n";

  out += "\nVokabeln (die schwächsten zuerst):\n";
  out += "  Fach gefr. richt. akz. falsch zuletzt  fällig   Vokabel = Übersetzung\n";
  for (int i : order) out += EntryLine(m.entries[i], now) + "\n";
  return out;
}

int WeakestEntriesFirst(std::string_view lesson, int count) {
  std::string errors;
  bool damaged = false;
  // The text in errors is dropped, the caller sees only -1. Damaged memory is no failure: all
  // entries are then fresh and tie, so the first ones of the lesson are taken.
  if (!LoadWithMemory(lesson, errors, damaged)) return -1;
  const LessonMemory& m = g_report;
  std::vector<int> order;
  for (int i = 0; i < m.entryCount; ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Weaker(m.entries[a], m.entries[b]); });
  // A count of 0 or less takes all entries, one beyond the list is lowered to its length.
  int n = count > 0 ? std::min(count, m.entryCount) : m.entryCount;
  // The words are copied back from g_report, so the list can be emptied first; otherwise entries
  // beyond n would remain from the full lesson.
  ClearVocabList();
  for (int i = 0; i < n; ++i) {
    VocabList.Foreign[i] = m.entries[order[static_cast<std::size_t>(i)]].foreign;
    VocabList.German[i] = m.entries[order[static_cast<std::size_t>(i)]].german;
  }
  return n;
}
