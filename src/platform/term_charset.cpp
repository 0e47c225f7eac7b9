// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/term_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pc/text.h"

namespace {

// Codeset names compared without case and punctuation: "UTF-8", "utf8".
std::string Canonical(const char* name) {
  std::string s;
  for (const char* p = name; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) s += static_cast<char>(std::toupper(c));
  }
  return s;
}

bool SpokenAsUtf8(const char* codeset) {
  std::string c = Canonical(codeset);
  return c.empty() || c == "UTF8" || c == "ANSIX341968" || c == "ASCII" || c == "USASCII" || c == "646";
}

// Converts one piece of text; false when iconv cannot convert all of it.
bool Convert(iconv_t cd, const char* in, std::size_t in_len, char* out, std::size_t out_cap, std::size_t& out_len) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  std::size_t left = in_len, room = out_cap;
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<std::size_t>(-1)) return false;
  out_len = out_cap - room;
  return true;
}

// The DEC special graphics letter for the line and shade characters of code page 437, 0 for
// none: double and mixed lines are drawn as single ones of the same shape.
char LineDrawingFor(std::uint8_t ch) {
  switch (ch) {
    case 176:
    case 177:
    case 178: return 'a';  // shades: the checkerboard
    case 179:
    case 186: return 'x';  // vertical
    case 196:
    case 205: return 'q';  // horizontal
    case 180:
    case 181:
    case 182:
    case 185: return 'u';  // right tee
    case 195:
    case 198:
    case 199:
    case 204: return 't';  // left tee
    case 193:
    case 202:
    case 207:
    case 208: return 'v';  // bottom tee
    case 194:
    case 203:
    case 209:
    case 210: return 'w';  // top tee
    case 197:
    case 206:
    case 215:
    case 216: return 'n';  // cross
    case 191:
    case 183:
    case 184:
    case 187: return 'k';  // upper right corner
    case 192:
    case 200:
    case 211:
    case 212: return 'm';  // lower left corner
    case 217:
    case 188:
    case 189:
    case 190: return 'j';  // lower right corner
    case 218:
    case 201:
    case 213:
    case 214: return 'l';  // upper left corner
    case 248: return 'f';  // degree
    case 241: return 'g';  // plus-minus
    case 243: return 'z';  // greater or equal
    case 242: return 'y';  // less or equal
    case 227: return '{';  // pi
    case 249:
    case 250: return '~';  // centred dot
    case 4: return '`';  // diamond
    default: return 0;
  }
}

bool IsBlock(std::uint8_t ch) { return ch == 219 || ch == 220 || ch == 221 || ch == 222 || ch == 223 || ch == 254; }

}  // namespace

std::string LocaleCodeset() {
  // The common names answer without loading the locale: none, C, POSIX and *.UTF-8.
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return "ANSI_X3.4-1968";
  if (const char* dot = std::strchr(name, '.'); dot != nullptr) {
    std::string set(dot + 1);
    set = set.substr(0, set.find('@'));
    if (Canonical(set.c_str()) == "UTF8") return "UTF-8";
  }
  std::string codeset;
  if (setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else if (const char* dot = std::strchr(name, '.'); dot != nullptr) {
    // A locale that is not installed still names the terminal's set.
    codeset = std::string(dot + 1).substr(0, std::string(dot + 1).find('@'));
  }
  // The program compares and converts its code page 437 bytes itself: its ctype stays "C".
  setlocale(LC_CTYPE, "C");
  return codeset;
}

bool BuildTermCharset(const char* codeset, TermCharset& out) {
  if (codeset == nullptr || SpokenAsUtf8(codeset)) return false;
  iconv_t to = iconv_open(codeset, "UTF-8");
  if (to == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_t from = iconv_open("UTF-32LE", codeset);
  if (from == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(to);
    return false;
  }
  for (int ch = 0; ch < 256; ++ch) {
    TermGlyph& g = out.out[ch];
    g = TermGlyph{};
    char utf8[4];
    int n = Cp437ToUtf8(static_cast<std::uint8_t>(ch), utf8);
    std::size_t len = 0;
    if (kCp437Unicode[ch] >= 0x20 && Convert(to, utf8, static_cast<std::size_t>(n), g.bytes, sizeof g.bytes, len) &&
        len > 0) {
      g.len = static_cast<std::uint8_t>(len);
    } else if (char dec = LineDrawingFor(static_cast<std::uint8_t>(ch)); dec != 0) {
      g.kind = TermGlyph::LineDrawing;
      g.bytes[0] = dec;
      g.len = 1;
    } else if (IsBlock(static_cast<std::uint8_t>(ch))) {
      g.kind = TermGlyph::ReverseBlank;
      g.bytes[0] = ' ';
      g.len = 1;
    } else {
      g.bytes[0] = '?';
      g.len = 1;
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    char in = static_cast<char>(b);
    unsigned char wide[8];
    std::size_t len = 0;
    out.in[b - 0x80] = 0;
    if (!Convert(from, &in, 1, reinterpret_cast<char*>(wide), sizeof wide, len) || len != 4) continue;
    char32_t c =
        static_cast<char32_t>(wide[0] | (wide[1] << 8) | (wide[2] << 16) | (static_cast<unsigned>(wide[3]) << 24));
    int cp = UnicodeToCp437(c);
    if (cp >= 32) out.in[b - 0x80] = static_cast<std::uint8_t>(cp);
  }
  iconv_close(to);
  iconv_close(from);
  return true;
}

std::string Utf8ToCodeset(const char* codeset, std::string_view utf8) {
  iconv_t cd = iconv_open(codeset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  std::string result;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t n = 1;
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    if (i + n > utf8.size()) n = utf8.size() - i;
    char buf[8];
    std::size_t len = 0;
    if (Convert(cd, utf8.data() + i, n, buf, sizeof buf, len))
      result.append(buf, len);
    else
      result += '?';
    i += n;
  }
  iconv_close(cd);
  return result;
}
