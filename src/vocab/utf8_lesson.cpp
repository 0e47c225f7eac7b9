// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/utf8_lesson.h"

#include <cstring>

#include "screen/attrs.h"
#include "screen/screen.h"

// Decides whether a lesson is UTF-8 or code page 437 and converts its text on the way in and out.
// OpenLesson scans the whole file first, then opens it afresh for ReadLessonLine, which collects
// raw bytes through the reader's buffer and decodes them line by line while adding up the changed
// characters. Saving goes the other way through LessonMark and EncodeLessonText. A reader has to
// pass through OpenLesson before lines are read, since the encoding found there picks the reading
// path.
LessonEncoding CurrentFileEncoding = LessonEncoding::Cp437;
int LoadChangedCharacters = 0;

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
// The raw bytes of a line that are decoded: enough for 255 characters of up to four bytes.
constexpr std::size_t kRawLine = 255 * 4;

// Whole-file check, chunk by chunk; a sequence split between two chunks is carried over.
int DetectEncoding(std::string_view name, LessonEncoding& encoding) {
  // This answer stands unless the whole file proves to be UTF-8, so a failed read, a malformed
  // byte or pure ASCII leaves it in place.
  encoding = LessonEncoding::Cp437;
  FileHandle f;
  if (int code = OpenFileForReading(f, name)) return code;
  char buf[4096 + 4];
  std::size_t carry = 0;
  bool valid = true, multibyte = false, first = true, mark = false;
  int code = 0;
  for (;;) {
    std::size_t n = 0;
    code = ReadFileChunk(f, buf + carry, 4096, n);
    if (code != 0) break;
    std::size_t total = carry + n;
    if (first && total >= 3) {
      mark = std::string_view(buf, 3) == kMark;
      first = false;
    }
    if (n == 0) {  // the end: whatever is carried is cut off
      // Bytes still carried here are a sequence whose remaining bytes never came, so the file is
      // not UTF-8.
      if (total > 0) valid = false;
      break;
    }
    std::string_view chunk(buf, total);
    std::size_t i = 0;
    while (valid && i < total) {
      std::size_t want = static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(buf[i])));
      // With total 4096 and a two-byte lead at index 4095, 4095 + 2 exceeds 4096: one byte is
      // carried and the next chunk is read in behind it. The 4 spare bytes of buf make room for
      // this.
      if (want > 1 && i + want > total) break;  // finished by the next chunk
      std::size_t at = i;
      char32_t c = 0;
      if (!DecodeUtf8(chunk, i, c)) valid = false;
      // The mark is itself a three-byte character, so a file of mark plus ASCII still counts as
      // UTF-8.
      multibyte |= i - at > 1;
    }
    if (!valid) break;
    carry = total - i;
    std::memmove(buf, buf + i, carry);
  }
  int closed = CloseFile(f);
  if (code == 0) code = closed;
  if (code == 0 && valid && multibyte) encoding = mark ? LessonEncoding::Utf8WithMark : LessonEncoding::Utf8;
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

}  // namespace

LessonEncoding EncodingOfBytes(std::string_view bytes) {
  bool multibyte = false;
  if (!IsValidUtf8(bytes, multibyte) || !multibyte) return LessonEncoding::Cp437;
  return bytes.substr(0, 3) == kMark ? LessonEncoding::Utf8WithMark : LessonEncoding::Utf8;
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
  r.changed = 0;
  r.at_start = true;
  r.pos = r.len = 0;
  if (int code = DetectEncoding(name, r.encoding)) return code;
  return OpenFileForReading(r.file, name);
}

int ReadLessonLine(LessonReader& r, Str& line, bool& got) {
  // This path reads from the file directly and leaves buf and pos untouched.
  if (r.encoding == LessonEncoding::Cp437) return ReadFileLine(r.file, line, got);
  line.clear();
  got = false;
  char raw[kRawLine];
  std::size_t n = 0;
  for (;;) {
    char c = 0;
    bool more = false;
    if (int code = NextByte(r, c, more)) return code;
    if (!more) break;
    // Set before the line-end test, so an empty line differs from the end of the file.
    got = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (int code = PeekByte(r, c, more)) return code;
      // CR LF is taken as one line end, and a lone CR ends the line too.
      if (more && c == '\n') ++r.pos;
      break;
    }
    // Bytes past the limit are still consumed, so the next call starts at the next line.
    if (n < kRawLine) raw[n++] = c;
  }
  std::string_view text(raw, n);
  if (r.at_start && text.substr(0, 3) == kMark) text.remove_prefix(3);
  r.at_start = false;
  // The raw bytes may end in the middle of a character beyond the 255th; that part is dropped.
  r.changed += AppendUtf8AsCp437(text, line);
  return 0;
}

int CloseLesson(LessonReader& r) { return CloseFile(r.file); }

void ShowLoadNotice() {
  // The count is not cleared here, so a further call before the next load shows the notice again.
  if (LoadChangedCharacters == 0) return;
  ShowMessage(
      25, 3, attr::Bright,
      "Hinweis: "_cp + IntText(LoadChangedCharacters) + " Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt.");
  Delay(3000);
}
