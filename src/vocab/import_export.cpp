// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/import_export.h"

#include <string>
#include <vector>

#include "platform/std_streams.h"
#include "screen/credits.h"
#include "screen/screen.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

ImportNote ImportNotes[kMaxImportNotes];
int ImportNoteCount = 0;
int ImportNotesLeftOut = 0;

namespace {

constexpr std::size_t kSideLength = 49;
constexpr std::string_view kMark = "\xEF\xBB\xBF";

void Note(int line, const Str& text) {
  if (ImportNoteCount < kMaxImportNotes) {
    ImportNotes[ImportNoteCount++] = {line, text};
  } else {
    ++ImportNotesLeftOut;
  }
}

// ---------------------------------------------------------------- reading the source

// The source as characters, with CR LF and CR alone made LF: UTF-8 when it is proper UTF-8 (a
// byte-order mark is dropped), Windows-1252 otherwise.
std::u32string DecodeSource(std::string_view bytes, bool& windows1252) {
  bool multibyte = false;
  windows1252 = !IsValidUtf8(bytes, multibyte);
  std::u32string chars;
  chars.reserve(bytes.size());
  if (windows1252) {
    for (char b : bytes) chars += Windows1252ToUnicode(static_cast<std::uint8_t>(b));
  } else {
    if (bytes.substr(0, 3) == kMark) bytes.remove_prefix(3);
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size())
      if (DecodeUtf8(bytes, i, c)) chars += c;
  }
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'\r') {
      out += chars[i];
    } else {
      out += U'\n';
      if (i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
    }
  }
  return out;
}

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

// A language as a header names it: 1 English, 2 French, 3 German, 0 none.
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
  for (const auto& [text, language] : kNames)
    if (key == FromUtf8(text)) return language[0] - '0';
  return 0;
}

// The text of a field with HTML: tags that break a line become line breaks, other tags go,
// entities are decoded; a line break of the source is only white space in HTML.
std::u32string StripHtml(const std::u32string& in) {
  static const struct {
    const char* name;
    char32_t c;
  } kEntities[] = {
      {"amp", U'&'},    {"lt", U'<'},     {"gt", U'>'},     {"quot", U'"'},   {"apos", U'\''}, {"nbsp", U' '},
      {"auml", U'ä'},   {"ouml", U'ö'},   {"uuml", U'ü'},   {"Auml", U'Ä'},   {"Ouml", U'Ö'},  {"Uuml", U'Ü'},
      {"szlig", U'ß'},  {"eacute", U'é'}, {"egrave", U'è'}, {"ecirc", U'ê'},  {"euml", U'ë'},  {"agrave", U'à'},
      {"acirc", U'â'},  {"aacute", U'á'}, {"ccedil", U'ç'}, {"Ccedil", U'Ç'}, {"icirc", U'î'}, {"iuml", U'ï'},
      {"ocirc", U'ô'},  {"ucirc", U'û'},  {"ugrave", U'ù'}, {"oelig", U'œ'},  {"OElig", U'Œ'}, {"Eacute", U'É'},
      {"Egrave", U'È'}, {"hellip", U'…'}, {"ndash", U'–'},  {"mdash", U'—'},  {"lsquo", U'‘'}, {"rsquo", U'’'},
      {"ldquo", U'“'},  {"rdquo", U'”'},  {"laquo", U'«'},  {"raquo", U'»'},  {"euro", U'€'},
  };
  std::u32string out;
  std::size_t i = 0;
  while (i < in.size()) {
    char32_t c = in[i];
    if (c == U'<') {
      std::size_t end = in.find(U'>', i);
      if (end != std::u32string::npos) {
        std::size_t k = i + 1;
        if (k < end && in[k] == U'/') ++k;
        std::u32string name;
        while (k < end && ((in[k] >= U'a' && in[k] <= U'z') || (in[k] >= U'A' && in[k] <= U'Z'))) name += in[k++];
        name = Lower(name);
        if (name == U"br" || name == U"div" || name == U"p" || name == U"li" || name == U"tr") out += U'\n';
        i = end + 1;
        continue;
      }
    }
    if (c == U'&') {
      std::size_t end = in.find(U';', i);
      if (end != std::u32string::npos && end - i <= 10) {
        std::u32string ent = in.substr(i + 1, end - i - 1);
        char32_t decoded = 0;
        if (!ent.empty() && ent[0] == U'#') {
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
          if (ok && v > 0 && v <= 0x10FFFF) decoded = v;
        } else {
          for (const auto& e : kEntities)
            if (ent == FromUtf8(e.name)) decoded = e.c;
        }
        if (decoded != 0) {
          out += decoded;
          i = end + 1;
          continue;
        }
      }
    }
    out += c == U'\n' ? U' ' : c;
    ++i;
  }
  return out;
}

// Line breaks within a text, with the blanks around them, become ", "; none at either end.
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
      out += U", ";
      pending = false;
    }
    out += c;
  }
  return out;
}

struct Field {
  std::u32string text;
  bool quoted = false;
};

struct Source {
  std::u32string text;
  std::size_t pos = 0;
  int line = 1;
  bool quotes = true;  // off once an opening quote was never closed
};

// One record in RFC 4180 style: a field in quotes may hold the separator, line breaks and
// doubled quotes. False when an opening quote is never closed (the position is unchanged).
bool ParseRecord(Source& s, char32_t sep, std::vector<Field>& fields) {
  fields.clear();
  const std::size_t n = s.text.size();
  std::size_t pos = s.pos;
  int line = s.line;
  for (;;) {
    Field f;
    if (s.quotes && pos < n && s.text[pos] == U'"') {
      f.quoted = true;
      std::size_t p = pos + 1;
      bool closed = false;
      while (p < n) {
        char32_t c = s.text[p];
        if (c == U'"') {
          if (p + 1 < n && s.text[p + 1] == U'"') {
            f.text += U'"';
            p += 2;
            continue;
          }
          ++p;
          closed = true;
          break;
        }
        if (c == U'\n') ++line;
        f.text += c;
        ++p;
      }
      if (!closed) return false;
      pos = p;
      // Whatever stands between the closing quote and the separator is kept as it stands.
      while (pos < n && s.text[pos] != sep && s.text[pos] != U'\n') f.text += s.text[pos++];
    } else {
      while (pos < n && s.text[pos] != sep && s.text[pos] != U'\n') f.text += s.text[pos++];
    }
    fields.push_back(std::move(f));
    if (pos < n && s.text[pos] == sep) {
      ++pos;
      continue;
    }
    if (pos < n) {
      ++pos;
      ++line;
    }
    s.pos = pos;
    s.line = line;
    return true;
  }
}

// The separator of a file without a #separator line: what its first record uses.
char32_t GuessSeparator(const Source& s) {
  int tabs = 0, semicolons = 0, commas = 0;
  bool quoted = false;
  for (std::size_t p = s.pos; p < s.text.size(); ++p) {
    char32_t c = s.text[p];
    if (c == U'"') quoted = !quoted;
    if (quoted) continue;
    if (c == U'\n') break;
    tabs += c == U'\t';
    semicolons += c == U';';
    commas += c == U',';
  }
  return tabs > 0 ? U'\t' : semicolons > 0 ? U';' : commas > 0 ? U',' : U'\t';
}

struct Problems {
  int separators = 0, controls = 0, changed = 0;
  bool cut = false;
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
  return out;
}

void NoteProblems(int line, std::string_view what, const Problems& p) {
  Str prefix = Str(what);
  if (p.separators > 0) Note(line, prefix + ": \xFE im Text durch ein Leerzeichen ersetzt.");
  if (p.controls > 0) Note(line, prefix + ": Steuerzeichen durch Leerzeichen ersetzt."_cp);
  if (p.changed > 0)
    Note(line, prefix + ": " + IntText(p.changed) + " Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."_cp);
  if (p.cut) Note(line, prefix + ": länger als 49 Zeichen, nach 49 Zeichen abgeschnitten."_cp);
}

struct Format {
  char32_t separator = 0;  // 0 until known
  bool html = false;
  std::vector<std::u32string> columns;
  std::vector<std::size_t> skipped;  // 0-based columns that hold no side (guid, note type, deck, tags)
  std::u32string deck;
  bool haveRemark1 = false, haveRemark2 = false, haveCredit = false;
  std::u32string remark1, remark2, credit;
};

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

// One "#key:value" line of the header (Anki's, and the three of an export of ours).
void ReadMetaLine(const std::u32string& line, int number, Format& f) {
  std::size_t colon = line.find(U':');
  if (colon == std::u32string::npos) return;  // a comment
  std::u32string key = Lower(Trim(line.substr(1, colon - 1)));
  std::u32string raw = line.substr(colon + 1);
  std::u32string value = Trim(raw);
  if (key == U"separator") {
    std::u32string v = Lower(value);
    if (v == U"tab")
      f.separator = U'\t';
    else if (v == U"comma")
      f.separator = U',';
    else if (v == U"semicolon")
      f.separator = U';';
    else if (v == U"space")
      f.separator = U' ';
    else if (v == U"pipe")
      f.separator = U'|';
    else if (v == U"colon")
      f.separator = U':';
    else if (value.size() == 1)
      f.separator = value[0];
    else
      Note(number, "Unbekanntes Trennzeichen; es wird aus der ersten Zeile erraten.");
  } else if (key == U"html") {
    f.html = Lower(value) == U"true";
  } else if (key == U"columns") {
    char32_t sep = f.separator != 0                            ? f.separator
                   : value.find(U'\t') != std::u32string::npos ? U'\t'
                   : value.find(U';') != std::u32string::npos  ? U';'
                                                               : U',';
    f.columns = SplitOn(value, sep);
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
  }
}

bool Skipped(const Format& f, std::size_t column) {
  for (std::size_t s : f.skipped)
    if (s == column) return true;
  return false;
}

// The language the first two side columns name: 1 or 2 when they read like "Englisch" and
// "Deutsch", 0 otherwise.
int LanguageOfColumns(const Format& f, const std::vector<std::u32string>& cells) {
  std::vector<std::u32string> sides;
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (!Skipped(f, k)) sides.push_back(cells[k]);
  if (sides.size() < 2) return 0;
  int foreign = LanguageNamed(sides[0]);
  return (foreign == 1 || foreign == 2) && LanguageNamed(sides[1]) == 3 ? foreign : 0;
}

}  // namespace

int ImportWordList(std::string_view bytes, std::uint8_t language, std::string_view source_name) {
  ImportNoteCount = 0;
  ImportNotesLeftOut = 0;
  ClearVocabList();
  KeptCreditLine.clear();
  bool windows1252 = false;
  Source s;
  s.text = DecodeSource(bytes, windows1252);
  if (windows1252) Note(0, "Die Datei ist kein UTF-8; sie wird als Windows-1252 gelesen.");

  Format f;
  bool header_phase = true, first_record = true;
  int header_language = 0, count = 0;
  std::vector<Field> fields;
  while (s.pos < s.text.size()) {
    const int line = s.line;
    if (s.text[s.pos] == U'#') {
      std::size_t end = s.text.find(U'\n', s.pos);
      if (end == std::u32string::npos) end = s.text.size();
      std::u32string text = s.text.substr(s.pos, end - s.pos);
      s.pos = end < s.text.size() ? end + 1 : end;
      ++s.line;
      if (header_phase) {
        ReadMetaLine(text, line, f);
      } else {
        Note(line, "Beginnt mit # und gilt als Kommentar; übersprungen."_cp);
      }
      continue;
    }
    if (s.text[s.pos] == U'\n') {  // an empty line
      ++s.pos;
      ++s.line;
      continue;
    }
    header_phase = false;
    if (f.separator == 0) f.separator = GuessSeparator(s);
    if (!ParseRecord(s, f.separator, fields)) {
      Note(line, "Anführungszeichen nicht geschlossen; ab hier gelten Anführungszeichen als Text."_cp);
      s.quotes = false;
      ParseRecord(s, f.separator, fields);
    }
    std::vector<const Field*> sides;
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (!Skipped(f, k)) sides.push_back(&fields[k]);
    // A header row names the languages; with Anki's #columns line the data begins at once.
    if (first_record && f.columns.empty()) {
      first_record = false;
      std::vector<std::u32string> cells;
      for (const Field& field : fields) cells.push_back(field.text);
      header_language = LanguageOfColumns(f, cells);
      if (header_language != 0) continue;  // the header row
    }
    if (sides.size() < 2) {
      bool blank = sides.empty() || Trim(sides[0]->text).empty();
      if (!blank) Note(line, "Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."_cp);
      continue;
    }
    if (count == kMaxVocabEntries) {
      Note(line, "Mehr als 501 Vokabeln; diese und alle weiteren Zeilen übersprungen."_cp);
      break;
    }
    VocabText side[2];
    static constexpr std::string_view kWhat[2] = {"Fremdwort", "Übersetzung"_cp};
    for (int k = 0; k < 2; ++k) {
      std::u32string text =
          f.html ? StripHtml(sides[static_cast<std::size_t>(k)]->text) : sides[static_cast<std::size_t>(k)]->text;
      bool joined = false;
      text = JoinLines(text, joined);
      if (joined && !f.html) Note(line, Str(kWhat[k]) + ": Zeilenumbruch durch \", \" ersetzt.");
      if (!sides[static_cast<std::size_t>(k)]->quoted || f.html) text = Trim(text);
      Problems p;
      side[k] = ToCp437<50>(text, kSideLength, p);
      NoteProblems(line, kWhat[k], p);
    }
    if (side[0].empty() || side[1].empty()) {
      Note(line, Str(side[0].empty() ? kWhat[0] : kWhat[1]) + " leer; übersprungen."_cp);
      continue;
    }
    VocabList.Foreign[count] = side[0];
    VocabList.German[count] = side[1];
    ++count;
  }

  if (f.columns.size() >= 2 && header_language == 0) {
    header_language = LanguageOfColumns(f, f.columns);
  }
  CurrentLanguage = language != 0 ? language : static_cast<std::uint8_t>(header_language);

  Problems p;
  if (f.haveRemark1) {
    Remark1 = ToCp437<255>(f.remark1, 255, p);
  } else {
    Str name;
    AppendUtf8AsCp437(source_name.substr(source_name.rfind('/') + 1), name);
    Remark1 = "Importiert aus " + name;
  }
  if (f.haveRemark2) {
    Remark2 = ToCp437<255>(f.remark2, 255, p);
  } else {
    Remark2 = ToCp437<255>(f.deck, 255, p);
  }
  if (p.changed + p.controls + p.separators > 0 || p.cut) NoteProblems(0, "Anmerkung", p);
  if (f.haveCredit) {
    Problems ignored;
    Str credit = ToCp437<255>(f.credit, 255, ignored);
    // Only a line that names the program is kept as the lesson's own.
    if (credit.view().substr(0, CreditStrings.ProductName.size()) == CreditStrings.ProductName.view())
      KeptCreditLine = credit;
  }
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
    out += kMark;  // spreadsheets tell UTF-8 by it
  } else {
    out += "#separator:tab\n#html:false\n#columns:" + foreignName + "\tDeutsch\n";
  }
  out += "#wfalk-kennung:" + Utf8OfCp437(credit) + std::string(end);
  out += "#wfalk-anmerkung1:" + Utf8OfCp437(Remark1) + std::string(end);
  out += "#wfalk-anmerkung2:" + Utf8OfCp437(Remark2) + std::string(end);
  if (csv) out += foreignName + ";Deutsch" + std::string(end);
  for (int i = 0; i < VocabCount(); ++i)
    out += field(VocabList.Foreign[i]) + sep + field(VocabList.German[i]) + std::string(end);
  return out;
}
