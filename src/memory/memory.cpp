// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of a lesson: its rules, its file and the session the quiz and the flashcards keep.
#include "memory/memory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/file_error.h"
#include "screen/screen.h"
#include "vocab/utf8_lesson.h"

// Empty means that no memory is kept: OpenLessonMemory opens no session, ReplaceMemoryFile reports
// success without writing, and the list of last lessons is neither read nor written.
Str MemoryDirectory;
bool SuggestLastLesson = false;
bool DueFirstOrder = false;
bool HardestTestSheet = false;

namespace {

// ParseMemoryText compares this with the whole first line, so after a change here every file
// already on the disk is refused and set aside at its next loading.
constexpr std::string_view kFormatLine = "Wortfalke-Lernstand 1";
constexpr std::string_view kFileExtension = ".lernstand";
constexpr std::string_view kAsideSuffix = ".beschaedigt";
constexpr std::size_t kMaxFileBytes = 1 << 20;  // far more than 501 entries and the runs take
// ReadRun and ReadEntry refuse larger counts, so ApplyAnswer stops its counters here. One more
// than this still fits a 32-bit int, which lets it add first and cap afterwards.
constexpr int kMaxCount = 999999999;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysOf(int y, int m, int d) {
  // The year is counted from March, so that a leap day falls at its very end and January and
  // February belong to the year before. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe
  // 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are moved down by 399 first; yoe then stays
  // within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysOf, with the same years from March and eras of 400 years (146097 days). Day 0
// becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1 and, as
// January belongs to the next calendar year, 1970.
void CivilOf(std::int64_t days, int& y, int& m, int& d) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = static_cast<int>(days - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// ---- text of the file ----

void AppendEscaped(std::string& out, std::string_view raw) {
  // Tabs separate the fields and line ends the records, so neither may stand raw in a text. The
  // backslash is doubled so that Unescape can tell a real one from the start of an escape.
  for (char c : raw) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// A code page 437 text as UTF-8, escaped.
void AppendText(std::string& out, std::string_view cp437) {
  std::string utf8;
  char buf[4];
  // The cast keeps characters above 127 from arriving as negative values; the function returns how
  // many bytes of buf it filled.
  for (char c : cp437) utf8.append(buf, static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), buf)));
  AppendEscaped(out, utf8);
}

// Undoes AppendEscaped. A backslash at the very end or before an unknown letter makes the field
// invalid; out then holds only the part read so far.
bool Unescape(std::string_view field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

template <std::size_t N>
bool ReadText(std::string_view field, Text<N>& out) {
  std::string utf8;
  if (!Unescape(field, utf8)) return false;
  Str cp;
  AppendUtf8AsCp437(utf8, cp);
  // A text too long for its field is refused, not cut: a shortened word would no longer match its
  // entry in the lesson.
  if (cp.size() > N) return false;
  out = Text<N>(cp.view());
  return true;
}

void AppendNumber(std::string& out, std::int64_t n) { out += std::to_string(n); }

bool ReadNumber(std::string_view field, int low, int high, int& out) {
  int v = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // The whole field must be the number: blanks, a plus sign, an empty field or trailing characters
  // fail, as does a value too large for int. Leading zeros pass, which the two-digit parts of a
  // date need. out is left alone on failure.
  if (ec != std::errc() || end != field.data() + field.size() || v < low || v > high) return false;
  out = v;
  return true;
}

void AppendMoment(std::string& out, Minutes m) {
  if (m == kNever) {
    out += '-';
    return;
  }
  DateTime t = DateTimeOf(m);
  char buf[32];
  // The zero padding gives the fixed 16 characters, such as "2024-03-09 07:05", that ReadMoment
  // checks by position.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  out += buf;
}

bool ReadMoment(std::string_view field, Minutes& out) {
  if (field == "-") {
    out = kNever;
    return true;
  }
  if (field.size() != 16 || field[4] != '-' || field[7] != '-' || field[10] != ' ' || field[13] != ':') return false;
  int y, mo, d, h, mi;
  if (!ReadNumber(field.substr(0, 4), 1970, 9999, y) || !ReadNumber(field.substr(5, 2), 1, 12, mo) ||
      !ReadNumber(field.substr(8, 2), 1, 31, d) || !ReadNumber(field.substr(11, 2), 0, 23, h) ||
      !ReadNumber(field.substr(14, 2), 0, 59, mi))
    return false;
  out = MinutesAt(y, mo, d, h, mi);
  return true;
}

void AppendGrade(std::string& out, std::uint8_t halves) {
  AppendNumber(out, halves / 2);
  if (halves % 2 != 0) out += ".5";
}

// Grades are held in half steps: "2.5" is read as 2 * 2 + 1 = 5, and AppendGrade turns 5 back into
// "2.5". The range is 1 to 6, so 6.5 is refused.
bool ReadGrade(std::string_view field, std::uint8_t& halves) {
  bool half = field.ends_with(".5");
  int whole = 0;
  if (!ReadNumber(half ? field.substr(0, field.size() - 2) : field, 1, 6, whole)) return false;
  if (whole == 6 && half) return false;
  halves = static_cast<std::uint8_t>(whole * 2 + (half ? 1 : 0));
  return true;
}

// These words are both written and compared on reading; a file holding any other word is refused
// as a whole by ReadRun.
constexpr std::string_view KindWord(RunKind kind) { return kind == RunKind::Quiz ? "Abfrage" : "Karteikarten"; }

// There is at least one field, even for an empty line, so callers may look at f[0] unchecked. Two
// tabs in a row give an empty field between them. The views point into the line, which must
// outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool ReadRun(const std::vector<std::string_view>& f, RunMemory& run) {
  if (f.size() != 6) return false;
  if (!ReadMoment(f[1], run.when) || run.when == kNever) return false;
  if (f[2] == KindWord(RunKind::Quiz)) {
    run.kind = RunKind::Quiz;
  } else if (f[2] == KindWord(RunKind::Flashcards)) {
    run.kind = RunKind::Flashcards;
  } else {
    return false;
  }
  // The direction must be 1 to 3, the passes must not be negative.
  if (!ReadNumber(f[3], 1, 3, run.direction) || !ReadNumber(f[4], 0, kMaxCount, run.passes)) return false;
  run.gradeCount = 0;
  std::string_view grades = f[5];
  while (!grades.empty()) {
    std::size_t blank = grades.find(' ');
    if (run.gradeCount == kMaxRunGrades || !ReadGrade(grades.substr(0, blank), run.grades[run.gradeCount]))
      return false;
    ++run.gradeCount;
    grades = blank == std::string_view::npos ? std::string_view() : grades.substr(blank + 1);
  }
  // Only the latest grades of a run are kept, while passes counts them all (see NotePassGrade); so
  // there may be fewer grades than passes, but not more.
  return run.gradeCount <= run.passes;
}

bool ReadEntry(const std::vector<std::string_view>& f, EntryMemory& e) {
  if (f.size() != 9) return false;
  if (!ReadText(f[1], e.foreign) || !ReadText(f[2], e.german) || e.foreign.empty() || e.german.empty()) return false;
  if (e.foreign.size() > 49 || e.german.size() > 49) return false;
  if (!ReadNumber(f[3], 1, kBoxCount, e.box) || !ReadNumber(f[4], 0, kMaxCount, e.asked) ||
      !ReadNumber(f[5], 0, kMaxCount, e.right) || !ReadNumber(f[6], 0, kMaxCount, e.accepted) ||
      !ReadNumber(f[7], 0, kMaxCount, e.wrong) || !ReadMoment(f[8], e.last))
    return false;
  // Every asking adds to at most one of the three.
  return static_cast<std::int64_t>(e.right) + e.accepted + e.wrong <= e.asked && (e.asked == 0) == (e.last == kNever);
}

Str LanguageHeader() {
  return CurrentLanguage == kEnglish ? Str("Englische Vokabeln.") : Str("Französische Vokabeln."_cp);
}

// It has no kFileExtension, which every name from MemoryFileName ends with, so it cannot collide
// with the memory of a lesson.
constexpr std::string_view kLastLessonsFile = "letzte-lektionen";
constexpr std::string_view kLastLessonsLine = "Wortfalke-Letzte 1";
constexpr int kMaxLastLessons = 100;

// The lesson last used in each directory, the newest first.
struct LastLessons {
  int count = 0;
  Str dirs[kMaxLastLessons];
  Str names[kMaxLastLessons];  // as on the disk, long names whole
};

// On false, last may already hold some of the lines, so the caller must discard it. Lines beyond
// kMaxLastLessons are not read. A name must be a bare file name: one that is empty or contains a
// slash makes the whole list invalid.
bool ParseLastLessons(std::string_view bytes, LastLessons& last) {
  last.count = 0;
  std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos || bytes.substr(0, end) != kLastLessonsLine) return false;
  bytes.remove_prefix(end + 1);
  while (!bytes.empty() && last.count < kMaxLastLessons) {
    end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    std::vector<std::string_view> f = Fields(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    std::string dir, name;
    if (f.size() != 2 || !Unescape(f[0], dir) || !Unescape(f[1], name) || dir.size() > Str::capacity() ||
        name.empty() || name.size() > Str::capacity() || name.find('/') != std::string::npos)
      return false;
    last.dirs[last.count] = Str(std::string_view(dir));
    last.names[last.count] = Str(std::string_view(name));
    ++last.count;
  }
  return true;
}

// The memory of the quiz or flashcards now running.
struct Session {
  bool active = false;
  bool used = false;  // an answer or a pass was noted
  LessonMemory memory;
  RunMemory run;
};
Session g_session;
LessonMemory g_file;  // the file as read, before the entries of the list are picked from it

// Null for a slot outside the list and for a pair the session does not hold. Slots with the same
// pair share one entry, as MemoryOfList stores each pair once.
EntryMemory* EntryOfSlot(int slot) {
  if (slot < 0 || slot >= kVocabSlots) return nullptr;
  return FindEntry(g_session.memory, VocabList.Foreign[slot], VocabList.German[slot]);
}

void ShowNotice(const Str& text) {
  ShowMessage(25, 3, attr::Bright, text.size() > 80 ? text.substr(0, 80) : text);
  Delay(2500);
}

// The entries in [0, n) of the list put in the order of the given positions.
void ReorderList(const std::vector<int>& order) {
  static VocabColumns copy;
  int n = static_cast<int>(order.size());
  for (int i = 0; i < n; ++i) {
    copy.Foreign[i] = VocabList.Foreign[order[static_cast<std::size_t>(i)]];
    copy.German[i] = VocabList.German[order[static_cast<std::size_t>(i)]];
  }
  for (int i = 0; i < n; ++i) {
    VocabList.Foreign[i] = copy.Foreign[i];
    VocabList.German[i] = copy.German[i];
  }
}

// What each slot of the list is remembered as; entries marked known or unknown have none.
std::vector<const EntryMemory*> MemoryOfSlots(int n) {
  std::vector<const EntryMemory*> of(static_cast<std::size_t>(n), nullptr);
  if (!g_session.active) return of;
  for (int i = 0; i < n; ++i) of[static_cast<std::size_t>(i)] = EntryOfSlot(i);
  return of;
}

}  // namespace

Minutes MinutesOf(const DateTime& t) { return MinutesAt(t.year, t.month, t.day, t.hour, t.minute); }

Minutes MinutesAt(int year, int month, int day, int hour, int minute) {
  return DaysOf(year, month, day) * kMinutesPerDay + hour * 60 + minute;
}

DateTime DateTimeOf(Minutes m) {
  DateTime t;
  // Rounds down for moments before 1970 too, so the rest of the day is never negative: minute -1
  // is day -1 with 1439 minutes left, 23:59 on 31 December 1969.
  std::int64_t days = m >= 0 ? m / kMinutesPerDay : -((-m + kMinutesPerDay - 1) / kMinutesPerDay);
  CivilOf(days, t.year, t.month, t.day);
  int rest = static_cast<int>(m - days * kMinutesPerDay);
  t.hour = rest / 60;
  t.minute = rest % 60;
  t.second = 0;
  t.hundredths = 0;
  // Sunday is 0. Day 0 gives 11 % 7 = 4, Thursday; adding 11 instead of 4 keeps the sum positive
  // for negative days: day -1 gives 10 % 7 = 3, Wednesday.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

Minutes MemoryNow() { return MinutesOf(TheHost->Now()); }

// Counts one answer and moves the word between the boxes. Right or accepted at the first attempt
// lifts it one box, up to kBoxCount; at a later attempt the box stays. A wrong answer returns
// early, so that its fall to box 1 is not followed by the lift below.
void ApplyAnswer(EntryMemory& e, AnswerOutcome outcome, int attempt, Minutes now) {
  e.asked = std::min(e.asked + 1, kMaxCount);
  e.last = now;
  switch (outcome) {
    case AnswerOutcome::Right:
      if (attempt == 1) e.right = std::min(e.right + 1, kMaxCount);
      break;
    case AnswerOutcome::Accepted: e.accepted = std::min(e.accepted + 1, kMaxCount); break;
    case AnswerOutcome::Wrong:
      e.wrong = std::min(e.wrong + 1, kMaxCount);
      e.box = 1;
      return;
  }
  if (attempt == 1) e.box = std::min(e.box + 1, kBoxCount);
}

Minutes DueAt(const EntryMemory& e) {
  if (e.last == kNever) return kNever;
  // A word that went wrong stays due until it is known at the first attempt again: the next quiz,
  // even on the same day, asks it among the first.
  if (e.box == 1 && e.wrong > 0) return e.last;
  // Whole days count, not hours: a word last asked late on day 100 with an interval of 3 days is
  // due from the first minute of day 103.
  Minutes day = e.last >= 0 ? e.last / kMinutesPerDay : 0;
  return (day + kBoxDays[std::clamp(e.box, 1, kBoxCount) - 1]) * kMinutesPerDay;
}

bool IsDue(const EntryMemory& e, Minutes now) { return DueAt(e) <= now; }

// A strict order, as sorting needs: lower box first, then more wrong answers, then the one asked
// longer ago. Box 1 with 3 wrong comes before box 1 with 1 wrong, and both before box 2 with 9
// wrong. Entries alike in all three count as equal.
bool Weaker(const EntryMemory& a, const EntryMemory& b) {
  if (a.box != b.box) return a.box < b.box;
  if (a.wrong != b.wrong) return a.wrong > b.wrong;
  return a.last < b.last;
}

// The order of the fields here is the one ReadRun and ReadEntry index by number; a change must be
// made on both sides.
std::string MemoryText(const LessonMemory& m) {
  std::string out(kFormatLine);
  out += "\nLektion\t";
  AppendEscaped(out, m.path);
  out += "\nKopf\t";
  AppendText(out, m.header);
  out += '\n';
  for (int i = 0; i < m.runCount; ++i) {
    const RunMemory& r = m.runs[i];
    out += "Lauf\t";
    AppendMoment(out, r.when);
    out += '\t';
    out += KindWord(r.kind);
    out += '\t';
    AppendNumber(out, r.direction);
    out += '\t';
    AppendNumber(out, r.passes);
    out += '\t';
    // The tab before the grades is already written, so a run without grades still has the six
    // fields ReadRun demands, the last one empty.
    for (int g = 0; g < r.gradeCount; ++g) {
      if (g > 0) out += ' ';
      AppendGrade(out, r.grades[g]);
    }
    out += '\n';
  }
  for (int i = 0; i < m.entryCount; ++i) {
    const EntryMemory& e = m.entries[i];
    out += "Vokabel\t";
    AppendText(out, e.foreign);
    out += '\t';
    AppendText(out, e.german);
    for (int n : {e.box, e.asked, e.right, e.accepted, e.wrong}) {
      out += '\t';
      AppendNumber(out, n);
    }
    out += '\t';
    AppendMoment(out, e.last);
    out += '\n';
  }
  return out;
}

// Strict: one bad line rejects the whole file, and m is then left half filled, for the caller to
// reset. The header may be missing, the lesson's path may not.
bool ParseMemoryText(std::string_view bytes, LessonMemory& m) {
  m.path.clear();
  m.header.clear();
  m.runCount = 0;
  m.entryCount = 0;
  std::size_t lineNo = 0;
  bool pathSeen = false;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;  // a file cut short ends without its line end
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    // Accepts files with CR LF line ends. No text loses a character by it, because AppendEscaped
    // writes a carriage return as a backslash and an r.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (lineNo++ == 0) {
      if (line != kFormatLine) return false;
      continue;
    }
    std::vector<std::string_view> f = Fields(line);
    if (f[0] == "Lektion" && f.size() == 2 && !pathSeen) {
      std::string path;
      if (!Unescape(f[1], path) || path.empty() || path.size() > Str::capacity()) return false;
      m.path = Str(std::string_view(path));
      pathSeen = true;
    } else if (f[0] == "Kopf" && f.size() == 2) {
      if (!ReadText(f[1], m.header)) return false;
    } else if (f[0] == "Lauf") {
      RunMemory run;
      if (!ReadRun(f, run)) return false;
      // AddRun drops the oldest when there are too many, so a file with more than kMaxRuns runs is
      // still read and keeps the latest.
      AddRun(m, run);
    } else if (f[0] == "Vokabel") {
      if (m.entryCount == kVocabSlots) return false;
      EntryMemory& e = m.entries[m.entryCount];
      e = EntryMemory{};
      if (!ReadEntry(f, e)) return false;
      ++m.entryCount;
    } else {
      return false;
    }
  }
  return lineNo > 0 && pathSeen;
}

// Runs stand oldest first; when the array is full, the first is shifted out to make room at the
// end.
void AddRun(LessonMemory& m, const RunMemory& run) {
  if (m.runCount == kMaxRuns) {
    std::copy(m.runs + 1, m.runs + kMaxRuns, m.runs);
    --m.runCount;
  }
  m.runs[m.runCount++] = run;
}

// Both sides must match exactly. The pointer leads into m and is of use only until m is filled
// anew.
EntryMemory* FindEntry(LessonMemory& m, std::string_view foreign, std::string_view german) {
  for (int i = 0; i < m.entryCount; ++i)
    if (m.entries[i].foreign == foreign && m.entries[i].german == german) return &m.entries[i];
  return nullptr;
}

Str MemoryFileName(std::string_view real_path) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same path gives the same name
  for (char c : real_path) {
    // Without the cast, bytes above 127 could be sign-extended, and the name would depend on
    // whether char is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::size_t slash = real_path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? real_path : real_path.substr(slash + 1);
  char hex[24];
  std::snprintf(hex, sizeof hex, "-%016llx", static_cast<unsigned long long>(hash));
  // A name within the file system's 255 bytes, however long the lesson's own.
  constexpr std::size_t kRoom = 255 - 17 - kFileExtension.size();
  // The lesson's own name keeps the file recognisable; the hash of the whole path tells apart
  // lessons of the same name in different directories. The room is 255 - 17 (a hyphen and 16 hex
  // digits) - 10 = 228 bytes.
  return Str(base.substr(0, std::min(base.size(), kRoom))) + hex + kFileExtension;
}

// Afterwards m is empty but for its path, unless the result is Read. aside names the moved file
// only for SetAside. After Failed the unreadable file still has its old name, so the caller must
// not save over it.
MemoryLoad LoadLessonMemory(std::string_view real_path, LessonMemory& m, Str& aside) {
  m = LessonMemory{};
  aside.clear();
  Str name = MemoryFileName(real_path);
  std::string bytes;
  int code = ReadMemoryFile(name, bytes);
  if (code == 2 || code == 3) {
    m.path = Str(real_path);
    return MemoryLoad::Missing;
  }
  // The path stored in the file must be that of the lesson: a file that belongs to another path is
  // set aside like a damaged one.
  if (code == 0 && ParseMemoryText(bytes, m) && m.path == real_path) return MemoryLoad::Read;
  m = LessonMemory{};
  m.path = Str(real_path);
  Str path = MemoryDirectory + "/" + name;
  aside = path + kAsideSuffix;
  if (RenameFile(path, aside) != 0) {
    aside.clear();
    return MemoryLoad::Failed;
  }
  return MemoryLoad::SetAside;
}

// The file name comes from m.path, so that must hold the same real path LoadLessonMemory was
// given.
int SaveLessonMemory(const LessonMemory& m) { return ReplaceMemoryFile(MemoryFileName(m.path), MemoryText(m)); }

int ReplaceMemoryFile(std::string_view name, std::string_view text) {
  if (MemoryDirectory.empty()) return 0;
  if (int code = MakeDirectories(MemoryDirectory)) return code;
  SaveTarget t;
  if (int code = FindSaveTarget(MemoryDirectory + "/" + name, t)) return code;
  RemoveStaleScratchFiles(t.dir, t.base);
  // The way every file but a lesson is saved: whole under a scratch name, then renamed over.
  return SaveBytesAs(t, text, Str());
}

int ReadMemoryFile(std::string_view name, std::string& bytes) {
  bytes.clear();
  FileHandle f;
  if (int code = OpenFileForReading(f, MemoryDirectory + "/" + name)) return code;
  char buf[8192];
  int code = 0;
  for (;;) {
    std::size_t n = 0;
    code = ReadFileChunk(f, buf, sizeof buf, n);
    if (code != 0 || n == 0) break;
    bytes.append(buf, n);
    // Checked after each chunk, so reading an oversized file stops at most one buffer beyond the
    // limit.
    if (bytes.size() > kMaxFileBytes) {
      code = kGeneralFileError;
      break;
    }
  }
  int closed = CloseFile(f);
  // An error while reading takes precedence over one from closing; the file is closed in either
  // case.
  return code != 0 ? code : closed;
}

// Any failure, a damaged list included, counts as no lesson known here: name is empty and the
// result false.
bool LastLessonHere(Str& name) {
  name.clear();
  if (MemoryDirectory.empty()) return false;
  Str dir;
  GetCurrentDir(dir);
  std::string bytes;
  if (ReadMemoryFile(kLastLessonsFile, bytes) != 0) return false;
  LastLessons last;
  if (!ParseLastLessons(bytes, last)) return false;
  for (int i = 0; i < last.count; ++i)
    if (last.dirs[i] == dir) name = last.names[i];
  return !name.empty();
}

void RememberLessonHere(std::string_view name) {
  if (MemoryDirectory.empty()) return;
  Str dir;
  GetCurrentDir(dir);
  std::string bytes;
  LastLessons last;
  // A missing or damaged list is begun anew; the count is reset because a failed parse may have
  // left some lines in it.
  if (ReadMemoryFile(kLastLessonsFile, bytes) != 0 || !ParseLastLessons(bytes, last)) last.count = 0;
  // The newest first; the same directory only once.
  int kept = 0;
  // Closes the gap in place; kept never passes i, so no unread line is overwritten. Stopping at
  // kMaxLastLessons - 1 leaves room for the new line, and the oldest drops off. With A, B, C
  // stored and B current, A and C remain, and the result is B, A, C.
  for (int i = 0; i < last.count && kept + 1 < kMaxLastLessons; ++i) {
    if (last.dirs[i] == dir) continue;
    last.dirs[kept] = last.dirs[i];
    last.names[kept] = last.names[i];
    ++kept;
  }
  // Runs from the back so that each line is moved before its place is overwritten.
  for (int i = kept; i > 0; --i) {
    last.dirs[i] = last.dirs[i - 1];
    last.names[i] = last.names[i - 1];
  }
  last.dirs[0] = dir;
  last.names[0] = Str(name);
  last.count = kept + 1;
  std::string text(kLastLessonsLine);
  text += '\n';
  for (int i = 0; i < last.count; ++i) {
    AppendEscaped(text, last.dirs[i]);
    text += '\t';
    AppendEscaped(text, last.names[i]);
    text += '\n';
  }
  if (int code = ReplaceMemoryFile(kLastLessonsFile, text))
    ShowNotice("Lernstand nicht gespeichert: "_cp + Str(FileErrorText(code)));
}

// from and into must be different objects, since into is cleared first. The header is not taken
// over; OpenLessonMemory sets it for the current language.
void MemoryOfList(const Str& path, LessonMemory& from, LessonMemory& into) {
  into = LessonMemory{};
  into.path = path;
  into.runCount = from.runCount;
  std::copy(from.runs, from.runs + from.runCount, into.runs);
  // Only the entries the lesson holds now: one removed is forgotten, one edited begins anew.
  int n = VocabCount();
  for (int i = 0; i < n; ++i) {
    // A pair that stands twice in the list gets a single entry.
    if (FindEntry(into, VocabList.Foreign[i], VocabList.German[i]) != nullptr) continue;
    EntryMemory* old = FindEntry(from, VocabList.Foreign[i], VocabList.German[i]);
    EntryMemory& e = into.entries[into.entryCount++];
    if (old != nullptr) {
      e = *old;
    } else {
      e = EntryMemory{};
      e.foreign = VocabList.Foreign[i];
      e.german = VocabList.German[i];
    }
  }
}

// Needs the lesson's list already loaded, as the entries are picked from it. The session is
// switched off first, so after any early return the Note functions and CloseLessonMemory do
// nothing.
void OpenLessonMemory() {
  g_session.active = false;
  g_session.used = false;
  if (MemoryDirectory.empty()) return;
  Str real;
  if (RealFilePath(CurrentFileOnDisk(), real) != 0) return;
  Str aside;
  MemoryLoad load = LoadLessonMemory(real, g_file, aside);
  if (load == MemoryLoad::SetAside || load == MemoryLoad::Failed)
    ShowNotice(load == MemoryLoad::SetAside
                   ? "Der Lernstand zu "_cp + CurrentFileName + " war beschädigt; er ist beiseitegelegt."_cp
                   : "Der Lernstand zu "_cp + CurrentFileName + " ist nicht lesbar; diesmal wird nichts vermerkt."_cp);
  if (load == MemoryLoad::Failed) return;
  MemoryOfList(real, g_file, g_session.memory);
  g_session.memory.header = LanguageHeader();
  g_session.run = RunMemory{};
  // The run carries the time it began, not the time it was closed.
  g_session.run.when = MemoryNow();
  g_session.active = true;
}

void NoteAnswer(int slot, AnswerOutcome outcome, int attempt) {
  if (!g_session.active) return;
  if (EntryMemory* e = EntryOfSlot(slot)) {
    ApplyAnswer(*e, outcome, attempt, MemoryNow());
    g_session.used = true;
  }
}

void NoteCardShown() { g_session.used = g_session.active; }

void NotePassGrade(std::uint8_t halves) {
  if (!g_session.active) return;
  RunMemory& r = g_session.run;
  ++r.passes;
  // Once full, the oldest grade is shifted out; passes goes on counting.
  if (r.gradeCount == kMaxRunGrades) {
    std::copy(r.grades + 1, r.grades + kMaxRunGrades, r.grades);
    --r.gradeCount;
  }
  r.grades[r.gradeCount++] = halves;
  g_session.used = true;
}

// Ends the session and writes it. direction must be 1 to 3, or ReadRun will refuse the saved file
// at the next loading. Nothing reaches the disk before this call, so answers of a run that never
// gets here are not kept.
void CloseLessonMemory(RunKind kind, int direction) {
  if (!g_session.active) return;
  g_session.active = false;
  // A run left before its first answer or card leaves no trace.
  if (!g_session.used) return;
  g_session.run.kind = kind;
  g_session.run.direction = direction;
  AddRun(g_session.memory, g_session.run);
  if (int code = SaveLessonMemory(g_session.memory))
    ShowNotice("Lernstand nicht gespeichert: "_cp + Str(FileErrorText(code)));
}

// Due words come first, the weakest leading, then the others in their old order. With slots 1 and
// 3 of four due and 3 the weaker, the order is 3, 1, 0, 2. Without an open session no slot has a
// memory and the list stays as it is.
void PutDueFirst() {
  int n = VocabCount();
  std::vector<const EntryMemory*> of = MemoryOfSlots(n);
  Minutes now = MemoryNow();
  std::vector<int> due, rest;
  for (int i = 0; i < n; ++i) {
    const EntryMemory* e = of[static_cast<std::size_t>(i)];
    (e != nullptr && IsDue(*e, now) ? due : rest).push_back(i);
  }
  // Only slots with a memory were put into due, so the pointers here are never null. The stable
  // sort keeps equally weak words in list order.
  std::stable_sort(due.begin(), due.end(), [&](int a, int b) {
    return Weaker(*of[static_cast<std::size_t>(a)], *of[static_cast<std::size_t>(b)]);
  });
  due.insert(due.end(), rest.begin(), rest.end());
  ReorderList(due);
}

void PutWeakestFirst() {
  int n = VocabCount();
  std::vector<const EntryMemory*> of = MemoryOfSlots(n);
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  // Slots without a memory are compared as a fresh entry. Without a session all are equal, and the
  // stable sort leaves the list unchanged.
  static const EntryMemory kUnknown{};
  auto memory = [&](int i) -> const EntryMemory& {
    const EntryMemory* e = of[static_cast<std::size_t>(i)];
    return e != nullptr ? *e : kUnknown;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Weaker(memory(a), memory(b)); });
  ReorderList(order);
}
