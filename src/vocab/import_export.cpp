// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/import_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/std_streams.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "screen/screen.h"
#include "vocab/editor.h"
#include "vocab/html_entities.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

// Turns word lists in text form into a lesson and a lesson back into text, and runs both as
// command-line jobs. Import decodes the bytes to characters, takes the leading # lines as
// settings, cuts the rest into records and stores two sides of each in VocabList as code page 437.
// Export writes the same # lines and quotes its fields so that an import can read them back. List,
// remarks, language and current file name are shared globals: import fills them before
// SaveVocabFile runs, and export needs LoadVocabFile to have filled them. Whatever an import had
// to change or skip is collected as notes.
ImportNote ImportNotes[kMaxImportNotes];
int ImportNoteCount = 0;
// Notes that came when the table was full. RunImport reports their number in one closing message,
// so a bad source cannot flood the output.
int ImportNotesLeftOut = 0;

namespace {

constexpr std::size_t kSideLength = 49;
// The UTF-8 byte-order mark: DecodeSource drops it, so that a # line behind it is still seen as
// one, and a CSV export starts with it.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

void Note(int line, const Str& text) {
  if (ImportNoteCount < kMaxImportNotes) {
    ImportNotes[ImportNoteCount++] = {line, text};
  } else {
    ++ImportNotesLeftOut;
  }
}

// ---------------------------------------------------------------- reading the source

// How the bytes of a source are characters. UTF-8 keeps every byte that is no UTF-8 as
// Windows-1252 (a word another editor added); a source without a single UTF-8 sequence is
// Windows-1252 through and through; UTF-16 is told by its byte-order mark or its zero bytes.
enum class Coding : std::uint8_t { Utf8, Windows1252, Utf16Le, Utf16Be };

// The characters of a source one by one, CR LF and CR alone made LF, decoded as they are read,
// so that a read that stops early decodes no more than it used. Copies are cheap: a copy looks
// ahead without moving the original.
struct CharSource {
  std::string_view bytes;
  std::size_t pos = 0;
  Coding coding = Coding::Utf8;

  bool Raw(char32_t& c) {
    if (pos >= bytes.size()) return false;
    if (coding == Coding::Utf16Le || coding == Coding::Utf16Be) {
      auto unit = [&](std::size_t at) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return coding == Coding::Utf16Le ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
      };
      if (pos + 1 >= bytes.size()) {
        pos = bytes.size();
        c = U'\uFFFD';  // half a unit at the end
        return true;
      }
      char32_t u = unit(pos);
      pos += 2;
      if (u >= 0xD800 && u < 0xDC00 && pos + 1 < bytes.size()) {
        char32_t v = unit(pos);
        if (v >= 0xDC00 && v < 0xE000) {
          pos += 2;
          c = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
          return true;
        }
      }
      c = u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : u;
      return true;
    }
    if (coding == Coding::Windows1252) {
      c = Windows1252ToUnicode(static_cast<std::uint8_t>(bytes[pos++]));
      return true;
    }
    std::size_t at = pos;
    if (!DecodeUtf8(bytes, pos, c)) c = Windows1252ToUnicode(static_cast<std::uint8_t>(bytes[at]));
    return true;
  }

  bool Next(char32_t& c) {
    if (!Raw(c)) return false;
    if (c == U'\r') {
      CharSource ahead = *this;
      char32_t d = 0;
      if (ahead.Raw(d) && d == U'\n') *this = ahead;
      c = U'\n';
    }
    return true;
  }
  bool Peek(char32_t& c) const {
    CharSource ahead = *this;
    return ahead.Next(c);
  }
  bool AtEnd() const { return pos >= bytes.size(); }
};

// The bytes of a UTF-8 source that are read as Windows-1252: how many, and the first one.
struct StrayBytes {
  int count = 0;
  int line = 0;
  char32_t first = 0;
};

// The coding of a source, with the byte-order mark skipped.
CharSource OpenSource(std::string_view bytes, StrayBytes& stray) {
  CharSource s;
  s.bytes = bytes;
  stray = StrayBytes{};
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    s.coding = bytes[0] == '\xFF' ? Coding::Utf16Le : Coding::Utf16Be;
    s.pos = 2;
    return s;
  }
  if (bytes.substr(0, 3) == kMark) {
    s.pos = 3;
  } else {
    // Without a mark, UTF-16 of Latin text has a zero in every other byte.
    std::size_t n = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1};
    std::size_t evenZeros = 0, oddZeros = 0;
    for (std::size_t i = 0; i < n; i += 2) {
      evenZeros += bytes[i] == '\0';
      oddZeros += bytes[i + 1] == '\0';
    }
    if (n >= 4 && oddZeros * 10 >= n / 2 * 4 && evenZeros * 10 < n / 2) {
      s.coding = Coding::Utf16Le;
      return s;
    }
    if (n >= 4 && evenZeros * 10 >= n / 2 * 4 && oddZeros * 10 < n / 2) {
      s.coding = Coding::Utf16Be;
      return s;
    }
  }
  std::size_t i = s.pos, multibyte = 0, invalid = 0;
  int line = 1;
  while (i < bytes.size()) {
    std::size_t at = i;
    char32_t c = 0;
    if (!DecodeUtf8(bytes, i, c)) {
      if (invalid++ == 0) {
        stray.line = line;
        stray.first = Windows1252ToUnicode(static_cast<std::uint8_t>(bytes[at]));
      }
    } else {
      multibyte += i - at > 1;
      // Line numbers as the reader counts them: CR LF, LF and CR alone each end a line.
      line += c == U'\n' && !(at > 0 && bytes[at - 1] == '\r');
      line += c == U'\r';
    }
  }
  if (invalid > 0 && multibyte == 0 && s.pos == 0) {
    s.coding = Coding::Windows1252;
  } else {
    stray.count = static_cast<int>(std::min<std::size_t>(invalid, 1u << 30));
  }
  return s;
}

// Folds A to Z only; other letters pass unchanged, which is why LanguageNamed folds its umlauts
// itself.
std::u32string Lower(std::u32string s) {
  for (char32_t& c : s)
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  return s;
}

std::u32string Trim(const std::u32string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == U' ' || s[a] == U'\t')) ++a;
  while (b > a && (s[b - 1] == U' ' || s[b - 1] == U'\t')) --b;
  return s.substr(a, b - a);
}

std::u32string FromUtf8(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  char32_t c = 0;
  while (i < utf8.size())
    if (DecodeUtf8(utf8, i, c)) out += c;
  return out;
}

// German is no lesson's language, only the other column of one.
constexpr int kGermanColumn = 3;

// A language as a header names it: kEnglish, kFrench, kGermanColumn, or kNoLanguage.
int LanguageNamed(const std::u32string& name) {
  static const char* const kNames[][2] = {
      {"englisch", "1"},
      {"english", "1"},
      {"anglais", "1"},
      {"englische vokabel", "1"},
      {"en", "1"},
      {"französisch", "2"},
      {"franzoesisch", "2"},
      {"franzosisch", "2"},
      {"french", "2"},
      {"français", "2"},
      {"francais", "2"},
      {"französische vokabel", "2"},
      {"fr", "2"},
      {"deutsch", "3"},
      {"german", "3"},
      {"allemand", "3"},
      {"deutsche übersetzung", "3"},
      {"de", "3"},
  };
  std::u32string key = Lower(Trim(name));
  // Upper-case umlauts in a name fold too.
  for (char32_t& c : key) {
    if (c == U'Ö') c = U'ö';
    if (c == U'Ä') c = U'ä';
    if (c == U'Ü') c = U'ü';
    if (c == U'Ç') c = U'ç';
  }
  // The table is UTF-8 while the key holds characters, so each name is decoded before the
  // comparison. The match must be complete: "Englisch" gives 1, "Englisch (UK)" gives 0.
  for (const auto& [text, language] : kNames)
    if (key == FromUtf8(text)) return language[0] - '0';
  return 0;
}

// Fields are kept to this many characters: far more than a side, enough for the tags around it.
constexpr std::size_t kFieldChars = 16384;

// The character a named or numeric character reference stands for, 0 for none.
char32_t DecodeEntity(const std::u32string& ent) {
  if (ent.empty()) return 0;
  if (ent[0] == U'#') {
    bool hex = ent.size() > 1 && (ent[1] == U'x' || ent[1] == U'X');
    char32_t v = 0;
    bool ok = ent.size() > (hex ? 2u : 1u);
    for (std::size_t k = hex ? 2 : 1; ok && k < ent.size(); ++k) {
      char32_t d = ent[k];
      int digit = d >= U'0' && d <= U'9'          ? static_cast<int>(d - U'0')
                  : hex && d >= U'a' && d <= U'f' ? static_cast<int>(d - U'a' + 10)
                  : hex && d >= U'A' && d <= U'F' ? static_cast<int>(d - U'A' + 10)
                                                  : -1;
      if (digit < 0 || v > 0x10FFFF)
        ok = false;
      else
        v = v * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (!ok || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return 0;
    return v;
  }
  char name[40];
  if (ent.size() >= sizeof name) return 0;
  for (std::size_t k = 0; k < ent.size(); ++k) {
    if (ent[k] > 0x7F) return 0;
    name[k] = static_cast<char>(ent[k]);
  }
  name[ent.size()] = '\0';
  std::size_t lo = 0, hi = kHtmlEntityCount;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    int cmp = std::strcmp(kHtmlEntities[mid].name, name);
    if (cmp == 0) return kHtmlEntities[mid].c;
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

// The text of a field with HTML: tags that break a line become line breaks, other tags go,
// entities are decoded; a line break of the source is only white space in HTML. One pass: the
// next ">" is looked for once per stretch, an entity only within a few characters, so that a
// field of nothing but "<" or "&" costs no more than any other. unknown counts references
// that stay as they stand.
std::u32string StripHtml(const std::u32string& in, int& unknown) {
  constexpr std::size_t kLongestReference = 34;  // "&CounterClockwiseContourIntegral;"
  std::u32string out;
  std::size_t nextClose = 0;  // the next ">" at or after the position looked at, npos for none
  bool closeKnown = false;
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    char32_t c = in[i];
    if (c == U'<') {
      if (!closeKnown || (nextClose != std::u32string::npos && nextClose < i)) {
        nextClose = in.find(U'>', i);
        closeKnown = true;
      }
      if (nextClose != std::u32string::npos) {
        std::size_t k = i + 1;
        if (k < nextClose && in[k] == U'/') ++k;
        std::u32string name;
        while (k < nextClose && name.size() < 8 &&
               ((in[k] >= U'a' && in[k] <= U'z') || (in[k] >= U'A' && in[k] <= U'Z')))
          name += in[k++];
        name = Lower(name);
        if (name == U"br" || name == U"div" || name == U"p" || name == U"li" || name == U"tr") out += U'\n';
        i = nextClose + 1;
        continue;
      }
    }
    if (c == U'&') {
      std::size_t end = i + 1;
      while (end < n && end - i <= kLongestReference && in[end] != U';' && in[end] != U'&' && in[end] != U'<' &&
             in[end] != U' ')
        ++end;
      if (end < n && in[end] == U';' && end > i + 1) {
        char32_t decoded = DecodeEntity(in.substr(i + 1, end - i - 1));
        if (decoded != 0) {
          out += decoded == U'\u00A0' ? U' ' : decoded;  // a no-break space is a blank in a side
          i = end + 1;
          continue;
        }
        ++unknown;
      }
    }
    out += c == U'\n' ? U' ' : c;
    ++i;
  }
  return out;
}

// Line breaks within a text, with the blanks around them, become ", " (only a blank behind a
// comma that ends the line); none at either end.
std::u32string JoinLines(const std::u32string& in, bool& joined) {
  joined = false;
  std::u32string out;
  bool pending = false;
  for (char32_t c : in) {
    if (c == U'\n') {
      while (!out.empty() && out.back() == U' ') out.pop_back();
      pending = !out.empty();
      joined = true;
      continue;
    }
    if (pending) {
      if (c == U' ') continue;
      out += out.back() == U',' ? U" " : U", ";
      pending = false;
    }
    out += c;
  }
  return out;
}

constexpr std::size_t kMaxFields = 256;

struct Field {
  std::u32string text;
  bool quoted = false;
  void Add(char32_t c) {
    if (text.size() < kFieldChars) text += c;
  }
};

// A separator of one character, or of a few (" - " between term and definition).
struct Sep {
  std::u32string chars;
  bool operator==(const Sep&) const = default;
};

struct Source {
  CharSource chars;
  int line = 1;
  bool quotes = true;  // off once an opening quote was never closed
};

// Whether the separator begins with c, the character just read, and goes on at pos; if so, pos
// moves behind it.
bool TakeSeparator(CharSource& pos, char32_t c, const Sep& sep) {
  if (sep.chars.empty() || c != sep.chars[0]) return false;
  CharSource ahead = pos;
  for (std::size_t k = 1; k < sep.chars.size(); ++k) {
    char32_t d = 0;
    if (!ahead.Next(d) || d != sep.chars[k]) return false;
  }
  pos = ahead;
  return true;
}

// One record in RFC 4180 style: a field in quotes may hold the separator, line breaks and
// doubled quotes. False when an opening quote is never closed, or a look at most budget
// characters long (0: no limit) ran out first; the position is then unchanged.
bool ParseRecord(Source& s, const Sep& sep, std::vector<Field>& fields, std::size_t budget = 0) {
  fields.clear();
  CharSource pos = s.chars;
  int line = s.line;
  std::size_t used = 0;
  auto next = [&](char32_t& c) { return pos.Next(c) && (budget == 0 || ++used <= budget); };
  for (;;) {
    Field f;
    char32_t c = 0;
    if (s.quotes && pos.Peek(c) && c == U'"') {
      next(c);
      f.quoted = true;
      bool closed = false;
      while (next(c)) {
        if (c == U'"') {
          char32_t d = 0;
          if (pos.Peek(d) && d == U'"') {
            next(d);
            f.Add(U'"');
            continue;
          }
          closed = true;
          break;
        }
        if (c == U'\n') ++line;
        f.Add(c);
      }
      if (!closed) return false;
    }
    // Whatever stands between a closing quote and the separator is kept as it stands.
    bool more = false;
    for (;;) {
      if (!next(c)) {
        if (budget != 0 && used > budget) return false;
        break;
      }
      if (c == U'\n') {
        ++line;
        break;
      }
      if (TakeSeparator(pos, c, sep)) {
        more = true;
        break;
      }
      f.Add(c);
    }
    // A record keeps its first fields only: a lesson needs two and the columns skipped before them.
    if (fields.size() < kMaxFields) fields.push_back(std::move(f));
    if (more) continue;
    s.chars = pos;
    s.line = line;
    return true;
  }
}

// The candidates a source's separator is guessed among, in the order that wins a tie.
const char32_t kCandidates[] = {U'\t', U';', U',', U'|', U':'};
constexpr std::size_t kSampleChars = 8192;
constexpr int kSampleRecords = 20;

// The field counts of the first records as they split on sep (empty lines left out).
std::vector<std::size_t> SampleCounts(const Source& from, const Sep& sep) {
  Source s = from;
  std::vector<std::size_t> counts;
  std::vector<Field> fields;
  std::size_t start = s.chars.pos;
  while (!s.chars.AtEnd() && counts.size() < kSampleRecords && s.chars.pos - start < kSampleChars) {
    char32_t c = 0;
    if (s.chars.Peek(c) && c == U'\n') {
      s.chars.Next(c);
      continue;
    }
    if (!ParseRecord(s, sep, fields, kSampleChars)) break;
    counts.push_back(fields.size());
  }
  return counts;
}

// How many of the counts share the most common count of two or more fields.
int Consistency(const std::vector<std::size_t>& counts) {
  int best = 0;
  for (std::size_t a : counts) {
    if (a < 2) continue;
    int same = 0;
    for (std::size_t b : counts) same += a == b;
    best = std::max(best, same);
  }
  return best;
}

// Cards on one line, as Quizlet writes them with its own separators: every record splits on
// card into parts that each hold term once. The first records decide.
bool LooksLikeCards(const Source& from, const Sep& card, const Sep& term) {
  Source s = from;
  s.quotes = false;
  std::vector<Field> cards;
  int records = 0, several = 0;
  std::size_t start = s.chars.pos;
  while (!s.chars.AtEnd() && records < kSampleRecords && s.chars.pos - start < kSampleChars) {
    char32_t c = 0;
    if (s.chars.Peek(c) && c == U'\n') {
      s.chars.Next(c);
      continue;
    }
    if (!ParseRecord(s, card, cards, kSampleChars)) break;
    ++records;
    several += cards.size() >= 2;
    for (const Field& f : cards) {
      std::size_t at = f.text.find(term.chars);
      if (at == std::u32string::npos || f.text.find(term.chars, at + term.chars.size()) != std::u32string::npos)
        return false;
    }
  }
  return records > 0 && several > 0;
}

// What a source without a #separator line is split on: the candidate that splits the most of its
// first records into the same number of fields; else " - " between term and definition; else tab.
// Cards several to a line (Quizlet's ";" between them) set card.
Sep GuessSeparator(const Source& s, Sep& card) {
  card = Sep{};
  for (char32_t c : {U';', U'|'})
    for (const char32_t* t : {U",", U"\t", U" - ", U":"})
      if (LooksLikeCards(s, Sep{std::u32string(1, c)}, Sep{t})) {
        card = Sep{std::u32string(1, c)};
        return Sep{t};
      }
  Sep best{U"\t"};
  int bestScore = 0;
  for (char32_t c : kCandidates) {
    Sep sep{std::u32string(1, c)};
    int score = Consistency(SampleCounts(s, sep));
    if (score > bestScore) {
      best = sep;
      bestScore = score;
    }
  }
  if (bestScore == 0 && Consistency(SampleCounts(s, Sep{U" - "})) > 0) return Sep{U" - "};
  return best;
}

struct Problems {
  int separators = 0, controls = 0, changed = 0;
  bool cut = false;
  std::size_t limit = 49;  // the length the text was cut at
};

// A text as code page 437 of at most capacity characters, with what had to change.
template <std::size_t N>
Text<N> ToCp437(const std::u32string& text, std::size_t capacity, Problems& p) {
  Text<N> out;
  std::size_t length = 0;
  for (char32_t c : text) {
    Cp437Form form;
    if (c == U'\u25A0') {  // the separator of lesson lines
      form.bytes[0] = ' ';
      form.len = 1;
      ++p.separators;
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      form.bytes[0] = ' ';
      form.len = 1;
      ++p.controls;
    } else {
      form = TextCharToCp437(c);
      if (!form.exact) ++p.changed;
    }
    for (int k = 0; k < form.len; ++k, ++length)
      if (length < capacity) out += form.bytes[k];
  }
  p.cut = length > capacity;
  p.limit = capacity;
  return out;
}

void NoteProblems(int line, std::string_view what, const Problems& p) {
  Str prefix = Str(what);
  if (p.separators > 0) Note(line, prefix + ": \xFE im Text durch ein Leerzeichen ersetzt.");
  if (p.controls > 0) Note(line, prefix + ": Steuerzeichen durch Leerzeichen ersetzt."_cp);
  if (p.changed > 0)
    Note(line, prefix + ": " + IntText(p.changed) + " Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."_cp);
  if (p.cut)
    Note(line, prefix + ": länger als "_cp + IntText(static_cast<long>(p.limit)) + " Zeichen, nach "_cp +
                   IntText(static_cast<long>(p.limit)) + " Zeichen abgeschnitten."_cp);
}

struct Format {
  Sep separator;  // empty until known
  Sep card;  // between cards on one line, empty for one card a line
  bool html = false;
  std::vector<std::u32string> columns;
  std::vector<std::size_t> skipped;  // 0-based columns that hold no side (guid, note type, deck, tags)
  std::u32string deck;
  bool haveRemark1 = false, haveRemark2 = false, haveCredit = false;
  std::u32string remark1, remark2, credit;
  LessonEncoding encoding = LessonEncoding::Cp437;
};

// Gives one part more than there are separators; an empty text gives one empty part.
std::vector<std::u32string> SplitOn(const std::u32string& s, char32_t sep) {
  std::vector<std::u32string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::u32string::npos ? std::u32string::npos : at - start));
    if (at == std::u32string::npos) return parts;
    start = at + 1;
  }
}

bool IsCandidate(char32_t c) {
  for (char32_t k : kCandidates)
    if (c == k) return true;
  return false;
}

// A header value as a spreadsheet may leave it, with the separators of empty cells behind it
// ("#html:true,,"): what stands before the first separator that follows it.
std::u32string ValueBeforeSeparators(const std::u32string& raw, const Format& f) {
  std::size_t end = 0;
  while (end < raw.size() && !(f.separator.chars.empty() ? IsCandidate(raw[end]) : raw[end] == f.separator.chars[0]))
    ++end;
  return Trim(raw.substr(0, end));
}

// One "#key:value" line of the header (Anki's, and those of an export of ours).
void ReadMetaLine(const std::u32string& line, int number, Format& f) {
  std::size_t colon = line.find(U':');
  if (colon == std::u32string::npos) return;  // a comment
  std::u32string key = Lower(Trim(line.substr(1, colon - 1)));
  std::u32string raw = line.substr(colon + 1);
  if (key == U"separator") {
    std::u32string value = Trim(raw);
    // A literal tab or blank is the separator itself, as is any single character before the
    // separators of empty cells ("#separator:;;;").
    if (value.empty() && !raw.empty()) {
      f.separator = Sep{std::u32string(1, raw[0])};
      return;
    }
    if (!value.empty() && (IsCandidate(value[0]) || value.size() == 1)) {
      f.separator = Sep{std::u32string(1, value[0])};
      return;
    }
    std::u32string v = Lower(ValueBeforeSeparators(raw, f));
    static const struct {
      const char32_t* name;
      char32_t c;
    } kNames[] = {{U"tab", U'\t'},  {U"comma", U','}, {U"semicolon", U';'},
                  {U"space", U' '}, {U"pipe", U'|'},  {U"colon", U':'}};
    for (const auto& k : kNames)
      if (v == k.name) {
        f.separator = Sep{std::u32string(1, k.c)};
        return;
      }
    Note(number, "Unbekanntes Trennzeichen; es wird aus den ersten Zeilen erraten.");
    return;
  }
  std::u32string value = key == U"columns" ? Trim(raw) : ValueBeforeSeparators(raw, f);
  if (key == U"html") {
    f.html = Lower(value) == U"true";
  } else if (key == U"columns") {
    char32_t sep = !f.separator.chars.empty()                  ? f.separator.chars[0]
                   : value.find(U'\t') != std::u32string::npos ? U'\t'
                   : value.find(U';') != std::u32string::npos  ? U';'
                                                               : U',';
    f.columns = SplitOn(value, sep);
    while (!f.columns.empty() && Trim(f.columns.back()).empty()) f.columns.pop_back();
  } else if (key == U"guid column" || key == U"notetype column" || key == U"deck column" || key == U"tags column") {
    std::size_t column = 0;
    for (char32_t c : value) {
      if (c < U'0' || c > U'9' || column > 1000) {
        column = 0;
        break;
      }
      column = column * 10 + (c - U'0');
    }
    if (column > 0) f.skipped.push_back(column - 1);
  } else if (key == U"deck") {
    f.deck = value;
  } else if (key == U"wfalk-anmerkung1") {
    f.remark1 = raw;
    f.haveRemark1 = true;
  } else if (key == U"wfalk-anmerkung2") {
    f.remark2 = raw;
    f.haveRemark2 = true;
  } else if (key == U"wfalk-kennung") {
    f.credit = raw;
    f.haveCredit = true;
  } else if (key == U"wfalk-kodierung") {
    std::u32string v = Lower(value);
    f.encoding = v == U"utf-8-bom" ? LessonEncoding::Utf8WithMark
                 : v == U"utf-8"   ? LessonEncoding::Utf8
                                   : LessonEncoding::Cp437;
  }
}

bool Skipped(const Format& f, std::size_t column) {
  for (std::size_t s : f.skipped)
    if (s == column) return true;
  return false;
}

// The language the first two side columns name when they read like "Englisch" and "Deutsch"
// (swapped is set when they read "Deutsch" and "Englisch"), kNoLanguage otherwise.
Language LanguageOfColumns(const Format& f, const std::vector<std::u32string>& cells, bool& swapped) {
  swapped = false;
  std::vector<std::u32string> sides;
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (!Skipped(f, k)) sides.push_back(cells[k]);
  if (sides.size() < 2) return kNoLanguage;
  int first = LanguageNamed(sides[0]), second = LanguageNamed(sides[1]);
  auto lesson = [](int named) { return named == kEnglish || named == kFrench; };
  if (lesson(first) && second == kGermanColumn) return static_cast<Language>(first);
  if (first == kGermanColumn && lesson(second)) {
    swapped = true;
    return static_cast<Language>(second);
  }
  return kNoLanguage;
}

std::string_view LanguageName(Language language) {
  return language == kEnglish ? std::string_view("Englisch") : "Französisch"_cp;
}

// A side of an entry that still holds a separator of another entry: likely two cards run
// together under a separator that was not the source's. Commas are common in a side: only both
// sides holding one in a record of more fields than two count.
bool HoldsOtherSeparator(const std::u32string& a, const std::u32string& b, const Format& f, std::size_t fields) {
  // The ";" of a character reference left as it stands ("&x;") separates nothing.
  auto holds = [](const std::u32string& t, char32_t c) {
    for (std::size_t at = t.find(c); at != std::u32string::npos; at = t.find(c, at + 1)) {
      std::size_t amp = t.rfind(U'&', at);
      if (c != U';' || amp == std::u32string::npos || t.find(U' ', amp) < at) return true;
    }
    return false;
  };
  for (char32_t c : {U';', U'|', U'\t'}) {
    if (!f.separator.chars.empty() && f.separator.chars[0] == c) continue;
    if (holds(a, c) || holds(b, c)) return true;
  }
  return fields > 2 && f.separator.chars != U"," && a.find(U',') != std::u32string::npos &&
         b.find(U',') != std::u32string::npos;
}

}  // namespace

namespace {

// The rest of a line (up to max characters of it) and its line end.
std::u32string ReadRestOfLine(Source& s, std::size_t max = 4096) {
  std::u32string text;
  char32_t c = 0;
  while (s.chars.Next(c) && c != U'\n')
    if (text.size() < max) text += c;
  ++s.line;
  return text;
}

bool StartsWith(const Source& s, std::u32string_view prefix) {
  CharSource ahead = s.chars;
  for (char32_t want : prefix) {
    char32_t c = 0;
    if (!ahead.Next(c) || c != want) return false;
  }
  return true;
}

// One entry of the import: its two sides cleaned up and checked; false when it is no entry.
// An export of ours (it names its lesson's credit line) is trusted not to run cards together.
bool TakeEntry(int line, const Field& a, const Field& b, std::size_t fields, const Format& f, VocabText (&side)[2],
               int& unknownEntities) {
  static constexpr std::string_view kWhat[2] = {"Fremdwort", "Übersetzung"_cp};
  const Field* from[2] = {&a, &b};
  std::u32string texts[2];
  for (int k = 0; k < 2; ++k) {
    std::u32string text = f.html ? StripHtml(from[k]->text, unknownEntities) : from[k]->text;
    bool joined = false;
    text = JoinLines(text, joined);
    if (joined && !f.html) Note(line, Str(kWhat[k]) + ": Zeilenumbruch durch \", \" ersetzt.");
    if (!from[k]->quoted || f.html) text = Trim(text);
    Problems p;
    side[k] = ToCp437<50>(text, kSideLength, p);
    NoteProblems(line, kWhat[k], p);
    texts[k] = from[k]->quoted ? std::u32string() : text;
  }
  if (side[0].empty() || side[1].empty()) {
    Note(line, Str(side[0].empty() ? kWhat[0] : kWhat[1]) + " leer; übersprungen."_cp);
    return false;
  }
  if (!f.haveCredit && HoldsOtherSeparator(texts[0], texts[1], f, fields))
    Note(line, "Eine Seite enthält noch ein Trennzeichen (mehrere Karten in einer Zeile?); bitte prüfen."_cp);
  return true;
}

}  // namespace

LessonEncoding ImportedEncoding = LessonEncoding::Cp437;

Str ImportSourceErrorText(int code) {
  return code == kDosFileNotFound ? Str("Datei nicht gefunden.") : Str(FileErrorText(code));
}

int ImportWordList(std::string_view bytes, Language language, std::string_view source_name) {
  ImportNoteCount = 0;
  ImportNotesLeftOut = 0;
  ClearVocabList();
  KeptCreditLine.clear();
  ImportedEncoding = LessonEncoding::Cp437;
  StrayBytes stray;
  Source s;
  s.chars = OpenSource(bytes, stray);
  if (s.chars.coding == Coding::Windows1252) Note(0, "Die Datei ist kein UTF-8; sie wird als Windows-1252 gelesen.");
  if (stray.count > 0) {
    Cp437Form form = TextCharToCp437(stray.first);
    Note(stray.line, IntText(stray.count) + " Zeichen kein UTF-8, als Windows-1252 gelesen (zuerst " +
                         Str(std::string_view(form.bytes, form.len)) + ").");
  }

  Format f;
  bool header_phase = true, first_record = true, swapped = false, full = false;
  Language header_language = kNoLanguage;
  int count = 0, unknownEntities = 0;
  // Anki's older files name their tags on a first line of their own.
  if (StartsWith(s, U"tags:")) ReadRestOfLine(s);
  std::vector<Field> fields;
  std::vector<std::pair<Field, Field>> cards;
  while (!s.chars.AtEnd() && !full) {
    const int line = s.line;
    char32_t c = 0;
    s.chars.Peek(c);
    if (c == U'#') {
      std::u32string text = ReadRestOfLine(s);
      if (header_phase)
        ReadMetaLine(text, line, f);
      else
        Note(line, "Beginnt mit # und gilt als Kommentar; übersprungen."_cp);
      continue;
    }
    if (c == U'\n') {  // an empty line
      s.chars.Next(c);
      ++s.line;
      continue;
    }
    header_phase = false;
    if (f.separator.chars.empty()) f.separator = GuessSeparator(s, f.card);
    const Sep& recordSep = f.card.chars.empty() ? f.separator : f.card;
    if (!f.card.chars.empty()) s.quotes = false;
    if (!ParseRecord(s, recordSep, fields)) {
      Note(line, "Anführungszeichen nicht geschlossen; ab hier gelten Anführungszeichen als Text."_cp);
      s.quotes = false;
      ParseRecord(s, recordSep, fields);
    }
    std::vector<const Field*> sides;
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (!Skipped(f, k)) sides.push_back(&fields[k]);
    // A header row names the languages; with Anki's #columns line the data begins at once.
    if (first_record && f.columns.empty() && f.card.chars.empty()) {
      first_record = false;
      std::vector<std::u32string> cells;
      for (const Field& field : fields) cells.push_back(field.text);
      header_language = LanguageOfColumns(f, cells, swapped);
      if (header_language != kNoLanguage) continue;  // the header row
    }
    first_record = false;
    cards.clear();
    if (!f.card.chars.empty()) {
      // Several cards on the line: each is term, separator, definition.
      for (const Field& card : fields) {
        std::size_t at = card.text.find(f.separator.chars);
        if (Trim(card.text).empty()) continue;
        if (at == std::u32string::npos) {
          Note(line, "Eine Karte ohne Trennzeichen; übersprungen."_cp);
          continue;
        }
        cards.push_back({Field{card.text.substr(0, at)}, Field{card.text.substr(at + f.separator.chars.size())}});
      }
    } else if (sides.size() < 2) {
      bool blank = sides.empty() || Trim(sides[0]->text).empty();
      if (!blank) Note(line, "Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."_cp);
      continue;
    } else {
      cards.push_back({*sides[0], *sides[1]});
    }
    for (const auto& [a, b] : cards) {
      if (count == kMaxVocabEntries) {
        // The lesson is full: nothing behind this is read.
        Note(line, "Mehr als 501 Vokabeln; diese und alle weiteren Zeilen übersprungen."_cp);
        full = true;
        break;
      }
      VocabText side[2];
      if (!TakeEntry(line, a, b, f.card.chars.empty() ? fields.size() : 2, f, side, unknownEntities)) continue;
      VocabList.Foreign[count] = side[0];
      VocabList.German[count] = side[1];
      ++count;
    }
  }
  if (unknownEntities > 0)
    Note(0, IntText(unknownEntities) + " HTML-Entität(en) ohne bekannte Form; so übernommen, wie sie stehen."_cp);

  if (f.columns.size() >= 2 && header_language == kNoLanguage)
    header_language = LanguageOfColumns(f, f.columns, swapped);
  if (swapped) {
    // "Deutsch;Englisch": the German side comes first in the source.
    for (int k = 0; k < count; ++k) {
      VocabText g = VocabList.Foreign[k];
      VocabList.Foreign[k] = VocabList.German[k];
      VocabList.German[k] = g;
    }
  }
  if (language != kNoLanguage && header_language != kNoLanguage && language != header_language)
    Note(0, "--sprache "_cp + Str(LanguageName(language)) + " widerspricht der Kopfzeile (" +
                Str(LanguageName(header_language)) + "); es gilt --sprache.");
  CurrentLanguage = language != kNoLanguage ? language : header_language;

  // A lesson as the editor would save it: sorted, and without duplicates side by side. An export
  // of ours is a lesson already and comes back in its own order, the same file byte for byte.
  if (!f.haveCredit) {
    if (count >= 2) SortEntries(0, count - 1);
    int duplicates = RemoveAdjacentDuplicates();
    if (duplicates > 0) Note(0, IntText(duplicates) + " doppelte Vokabel(n) entfernt.");
    count -= duplicates;
  }

  Problems p;
  if (f.haveRemark1) {
    Remark1 = ToCp437<255>(f.remark1, 255, p);
  } else {
    Str name;
    AppendUtf8AsCp437(source_name.substr(source_name.rfind('/') + 1), name);
    Remark1 = "Importiert aus " + name;
  }
  Problems p2;
  if (f.haveRemark2) {
    Remark2 = ToCp437<255>(f.remark2, 255, p2);
  } else {
    Remark2 = ToCp437<255>(f.deck, 255, p2);
  }
  p.changed += p2.changed;
  p.controls += p2.controls;
  p.separators += p2.separators;
  p.cut = p.cut || p2.cut;
  if (p.changed + p.controls + p.separators > 0 || p.cut) NoteProblems(0, "Anmerkung", p);
  if (f.haveCredit) {
    Problems ignored;
    Str credit = ToCp437<255>(f.credit, 255, ignored);
    // Only a line that names the program is kept as the lesson's own.
    if (credit.view().substr(0, CreditStrings.ProductName.size()) == CreditStrings.ProductName.view())
      KeptCreditLine = credit;
  }
  ImportedEncoding = f.encoding;
  return count;
}

std::string ExportWordList(ExportFormat format, std::string_view credit) {
  const bool csv = format == ExportFormat::Csv;
  const char sep = csv ? ';' : '\t';
  const std::string_view end = csv ? "\r\n" : "\n";
  const std::string foreignName = CurrentLanguage == kEnglish ? "Englisch" : "Französisch";
  auto field = [&](std::string_view cp437) {
    std::string text = Utf8OfCp437(cp437);
    bool quote = text.find_first_of(std::string("\"\r\n") + sep) != std::string::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '#'));
    if (!quote) return text;
    std::string q = "\"";
    for (char c : text) {
      if (c == '"') q += '"';
      q += c;
    }
    return q + "\"";
  };
  std::string out;
  if (csv) {
    // A plain table for spreadsheets: its header row names the languages, then the entries.
    out += kMark;  // spreadsheets tell UTF-8 by it
    out += foreignName + ";Deutsch" + std::string(end);
  } else {
    out += "#separator:tab\n#html:false\n#columns:" + foreignName + "\tDeutsch\n";
    out += "#wfalk-kennung:" + Utf8OfCp437(credit) + std::string(end);
    // The lesson's own encoding, so that an import writes it as it was.
    if (CurrentFileEncoding != LessonEncoding::Cp437)
      out += std::string("#wfalk-kodierung:") +
             (CurrentFileEncoding == LessonEncoding::Utf8WithMark ? "utf-8-bom" : "utf-8") + std::string(end);
    out += "#wfalk-anmerkung1:" + Utf8OfCp437(Remark1) + std::string(end);
    out += "#wfalk-anmerkung2:" + Utf8OfCp437(Remark2) + std::string(end);
  }
  for (int i = 0; i < VocabCount(); ++i)
    out += field(VocabList.Foreign[i]) + sep + field(VocabList.German[i]) + std::string(end);
  return out;
}
