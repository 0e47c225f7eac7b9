// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/utf8_lesson.h"

#include <cstring>

#include "screen/attrs.h"
#include "screen/screen.h"

LessonEncoding CurrentFileEncoding = LessonEncoding::Cp437;
LoadReport LastLoad;
int LoadChangedCharacters = 0;

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf8Separator = "\xE2\x96\xA0";  // ■ in UTF-8
constexpr char kCp437Separator = '\xFE';
// The raw bytes of a line that are decoded: enough for kLessonLineChars of up to four bytes.
constexpr std::size_t kRawLine = kLessonLineChars * 4;

// The evidence of a whole file, fed chunk by chunk: which separator each line uses, and whether
// the bytes as a whole are proper UTF-8 (a sequence split between two chunks is carried over).
struct Evidence {
  int utf8_lines = 0, cp437_lines = 0;
  bool line_utf8 = false, line_cp437 = false;
  bool valid = true, multibyte = false, mark = false, started = false;
  char carry[4] = {};
  std::size_t carried = 0;
  unsigned char last[2] = {};  // the two bytes before the current one, for ■ split across chunks

  void EndLine() {
    utf8_lines += line_utf8;
    cp437_lines += line_cp437 && !line_utf8;
    line_utf8 = line_cp437 = false;
  }

  void Feed(std::string_view bytes) {
    if (!started && !bytes.empty()) {
      started = true;
      mark = bytes.substr(0, 3) == kMark;
    }
    for (char ch : bytes) {
      auto b = static_cast<unsigned char>(ch);
      if (b == '\n' || b == '\r') EndLine();
      if (b == static_cast<unsigned char>(kCp437Separator)) line_cp437 = true;
      if (last[0] == 0xE2 && last[1] == 0x96 && b == 0xA0) line_utf8 = true;
      last[0] = last[1];
      last[1] = b;
    }
    // Validity: what was carried and the new bytes, up to a sequence the next chunk may finish.
    std::size_t i = 0;
    while (valid && i < bytes.size()) {
      if (carried > 0) {
        carry[carried++] = bytes[i++];
        std::string_view seq(carry, carried);
        std::size_t want = static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(carry[0])));
        if (carried < want) continue;
        std::size_t at = 0;
        char32_t c = 0;
        valid = DecodeUtf8(seq, at, c) && at == carried;
        multibyte = true;
        carried = 0;
        continue;
      }
      std::size_t want = static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(bytes[i])));
      if (want > 1 && i + want > bytes.size()) {
        while (i < bytes.size()) carry[carried++] = bytes[i++];
        break;
      }
      std::size_t at = i;
      char32_t c = 0;
      if (!DecodeUtf8(bytes, i, c)) valid = false;
      multibyte |= i - at > 1;
    }
  }

  LessonEncoding Decide() {
    EndLine();
    if (carried > 0) valid = false;  // cut off at the end
    const LessonEncoding utf8 = mark ? LessonEncoding::Utf8WithMark : LessonEncoding::Utf8;
    if (utf8_lines > cp437_lines) return utf8;
    if (cp437_lines > 0) return utf8_lines == cp437_lines && mark ? utf8 : LessonEncoding::Cp437;
    return valid && multibyte ? utf8 : LessonEncoding::Cp437;
  }
};

int DetectEncoding(std::string_view name, LessonEncoding& encoding) {
  encoding = LessonEncoding::Cp437;
  FileHandle f;
  if (int code = OpenFileForReading(f, name)) return code;
  Evidence e;
  char buf[4096];
  int code = 0;
  for (;;) {
    std::size_t n = 0;
    code = ReadFileChunk(f, buf, sizeof buf, n);
    if (code != 0 || n == 0) break;
    e.Feed(std::string_view(buf, n));
  }
  int closed = CloseFile(f);
  if (code == 0) code = closed;
  if (code == 0) encoding = e.Decide();
  return code;
}

// The next byte of the file; false at its end.
int NextByte(LessonReader& r, char& c, bool& got) {
  got = false;
  if (r.pos == r.len) {
    r.pos = r.len = 0;
    if (int code = ReadFileChunk(r.file, r.buf, sizeof r.buf, r.len)) return code;
    if (r.len == 0) return 0;
  }
  c = r.buf[r.pos++];
  got = true;
  return 0;
}

int PeekByte(LessonReader& r, char& c, bool& got) {
  if (int code = NextByte(r, c, got)) return code;
  // Stepping back works even after a refill: the byte then sits at index 0 and pos is 1.
  if (got) --r.pos;
  return 0;
}

void Append(LessonLine& line, std::string_view bytes) {
  for (char c : bytes) {
    if (line.size == kLessonLineChars) {
      line.cut = true;
      return;
    }
    line.text[line.size++] = c;
  }
}

// A control character that has no place in a lesson's text: it becomes a blank, and is counted.
bool IsStrayControl(char32_t c) { return c == 0 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// UTF-8 with every byte that is no UTF-8 read as Windows-1252.
void DecodeUtf8Line(LessonReader& r, std::string_view raw, LessonLine& line) {
  std::size_t i = 0;
  while (i < raw.size() && !line.cut) {
    char32_t c = 0;
    std::size_t at = i;
    bool stray = !DecodeUtf8(raw, i, c);
    if (stray) {
      c = Windows1252ToUnicode(static_cast<std::uint8_t>(raw[at]));
      if (r.not_utf8++ == 0) {
        Cp437Form form = TextCharToCp437(c);
        r.first_not_utf8_line = r.line;
        r.first_not_utf8 = Text<4>(std::string_view(form.bytes, form.len));
      }
    }
    if (IsStrayControl(c)) {
      ++r.controls;
      Append(line, " ");
      continue;
    }
    Cp437Form form = TextCharToCp437(c);
    if (!form.exact) ++r.changed;
    Append(line, std::string_view(form.bytes, form.len));
  }
}

// Code page 437 bytes stand for themselves (0 and 127 too: they are the code page's own glyphs),
// except in a lesson that is saved in UTF-8, where they would come back as control characters:
// there they are blanks, as in the UTF-8 lines.
void DecodeCp437Line(LessonReader& r, LessonLine& line, std::string_view raw) {
  for (char c : raw) {
    if (r.encoding != LessonEncoding::Cp437 && (c == '\0' || c == '\x7F')) {
      ++r.controls;
      c = ' ';
    }
    Append(line, std::string_view(&c, 1));
  }
}

}  // namespace

LessonEncoding EncodingOfBytes(std::string_view bytes) {
  Evidence e;
  e.Feed(bytes);
  return e.Decide();
}

int AppendUtf8AsCp437(std::string_view utf8, Str& out) {
  int changed = 0;
  std::size_t i = 0;
  while (i < utf8.size() && out.size() < Str::capacity()) {
    char32_t c = 0;
    Cp437Form form;
    if (DecodeUtf8(utf8, i, c)) {
      form = TextCharToCp437(c);
    } else {
      form.bytes[0] = '?';
      form.len = 1;
    }
    // Counts characters, not output bytes, as one form may be several bytes long; what lies beyond
    // the capacity cut is not counted.
    if (!form.exact) ++changed;
    out += std::string_view(form.bytes, form.len);
  }
  return changed;
}

std::size_t EncodeLessonText(std::string_view cp437, LessonEncoding encoding, char* out) {
  if (encoding == LessonEncoding::Cp437) {
    // An empty view may hold a null pointer, which memcpy must not get; WriteLine passes such
    // views for its unused parts.
    if (!cp437.empty()) std::memcpy(out, cp437.data(), cp437.size());
    return cp437.size();
  }
  std::size_t n = 0;
  for (char c : cp437) n += static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), out + n));
  return n;
}

std::string_view LessonMark(LessonEncoding encoding) {
  return encoding == LessonEncoding::Utf8WithMark ? kMark : std::string_view();
}

int OpenLesson(LessonReader& r, std::string_view name) {
  r.changed = r.not_utf8 = r.controls = r.first_not_utf8_line = r.line = 0;
  r.first_not_utf8.clear();
  r.at_start = true;
  r.pos = r.len = 0;
  if (int code = DetectEncoding(name, r.encoding)) return code;
  return OpenFileForReading(r.file, name);
}

int ReadLessonLine(LessonReader& r, LessonLine& line, bool& got) {
  line.size = 0;
  line.cut = false;
  got = false;
  char* raw = r.raw;
  std::size_t n = 0;
  for (;;) {
    char c = 0;
    bool more = false;
    if (int code = NextByte(r, c, more)) return code;
    if (!more) break;
    got = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (int code = PeekByte(r, c, more)) return code;
      if (more && c == '\n') ++r.pos;
      break;
    }
    if (n < kRawLine)
      raw[n++] = c;
    else
      line.cut = true;
  }
  r.raw_len = n;
  if (got) ++r.line;
  std::string_view text(raw, n);
  const bool first = r.at_start;
  r.at_start = false;
  bool utf8 = text.find(kUtf8Separator) != std::string_view::npos;
  if (!utf8 && text.find(kCp437Separator) == std::string_view::npos) utf8 = r.encoding != LessonEncoding::Cp437;
  if (first && utf8 && text.substr(0, 3) == kMark) text.remove_prefix(3);
  // Raw bytes cut in the middle of a character lose that character.
  if (utf8)
    DecodeUtf8Line(r, text, line);
  else
    DecodeCp437Line(r, line, text);
  return 0;
}

int ReadLessonLine(LessonReader& r, Str& line, bool& got) {
  LessonLine whole;
  int code = ReadLessonLine(r, whole, got);
  line = Str(whole.view().substr(0, Str::capacity()));
  return code;
}

Str LastLineAs(const LessonReader& r, LessonEncoding as, int& changed) {
  changed = 0;
  std::string_view raw(r.raw, r.raw_len);
  if (as == LessonEncoding::Cp437) return Str(raw.substr(0, Str::capacity()));
  if (raw.substr(0, 3) == kMark) raw.remove_prefix(3);
  Str out;
  changed = AppendUtf8AsCp437(raw, out);
  return out;
}

int CloseLesson(LessonReader& r) { return CloseFile(r.file); }

namespace {

int Notices(Str (&out)[kMaxLoadNotices], bool cuts_only) {
  int n = 0;
  const LoadReport& l = LastLoad;
  auto add = [&](int count, std::string_view a, std::string_view b) {
    if (count > 0 && n < kMaxLoadNotices) out[n++] = "Hinweis: "_cp + IntText(count) + a + b;
  };
  if (!cuts_only) {
    if (l.not_utf8 > 0 && n < kMaxLoadNotices)
      out[n++] = "Hinweis: "_cp + IntText(l.not_utf8) + " Zeichen kein UTF-8, als Windows-1252 gelesen (Zeile " +
                 IntText(l.first_not_utf8_line) + ": " + l.first_not_utf8 + ").";
    add(l.changed, " Zeichen ohne DOS-Form umgeschrieben"_cp, " oder durch ? ersetzt."_cp);
    add(l.controls, " Steuerzeichen (NUL, DEL)"_cp, " durch Leerzeichen ersetzt."_cp);
    add(l.incomplete, " Vokabel(n) mit leerer Seite;"_cp, " sie bleiben, wie sie sind."_cp);
  }
  add(l.lines_over, " Zeile(n) über der Grenze von 501 Vokabeln"_cp, " abgeschnitten."_cp);
  add(l.sides_cut, " Seite(n) über 49 Zeichen"_cp, " nach 49 Zeichen abgeschnitten."_cp);
  add(l.remarks_cut, " Anmerkung(en) über 255 Zeichen"_cp, " nach 255 abgeschnitten."_cp);
  return n;
}

void ShowNotices(const Str (&texts)[kMaxLoadNotices], int n, std::string_view prefix) {
  for (int k = 0; k < n; ++k) {
    Str text = Str(prefix) + texts[k];
    ShowMessage(25, 3, attr::Bright, text);
    Delay(3000);
  }
}

}  // namespace

int LoadNotices(Str (&out)[kMaxLoadNotices]) { return Notices(out, false); }
int CutNotices(Str (&out)[kMaxLoadNotices]) { return Notices(out, true); }

void ShowLoadNotice() {
  Str texts[kMaxLoadNotices];
  ShowNotices(texts, LoadNotices(texts), "");
}

void ShowCutNoticeBeforeSave() {
  Str texts[kMaxLoadNotices];
  int n = CutNotices(texts);
  // "Hinweis: " gives way to what the save is about to do.
  for (int k = 0; k < n; ++k) texts[k] = Str(texts[k].view().substr(9));
  ShowNotices(texts, n, "Beim Speichern: ");
}
