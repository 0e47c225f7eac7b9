// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/long_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Characters a listed name may not hold: the file dialog removes them from what is typed or
// reads them as a pattern, so the program could not address such a file.
bool Addressable(char c) {
  auto b = static_cast<unsigned char>(c);
  return b > ' ' && c != '*' && c != '?' && c != ',' && c != ';' && c != '\\' && c != '/';
}

// Characters DOS allowed in short names besides letters and digits.
constexpr std::string_view kAllowed = "!#$%&'()-@^_`{}~";

// The first count valid characters of a part of a name, upper case; blanks and dots are left out,
// every other character that a short name may not hold becomes "_".
std::string ShortPart(std::string_view part, std::size_t count) {
  std::string out;
  std::size_t i = 0;
  while (i < part.size() && out.size() < count) {
    char32_t c = 0;
    bool ok = DecodeUtf8(part, i, c);
    if (ok && (c == U' ' || c == U'.')) continue;
    if (!ok || c >= 0x80) {
      out += '_';
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '_';
    }
  }
  return out;
}

struct Shape {
  std::string base;  // up to six characters
  std::string ext;  // up to three, without the dot
};

Shape ShapeOf(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  // Built by appending: GCC 12 at -O3 sees a false overlap in assignments from literals here.
  Shape s;
  s.base = ShortPart(name.substr(0, dot), 6);
  if (dot < name.size()) s.ext = ShortPart(name.substr(dot + 1), 3);
  if (s.base.empty()) s.base.push_back('_');
  return s;
}

// The tail of the nth alias of a shape: "~1" to "~<last_decimal>", then a letter and up to five
// letters or digits ("~A", "~Z", "~A0", ...), which no decimal tail can equal. "" when even those
// are used up.
std::string Tail(long n, long last_decimal) {
  std::string tail(1, '~');
  if (n <= last_decimal) return tail + std::to_string(n);
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  long m = n - last_decimal - 1;
  long count = 26;
  for (int len = 1; len <= 6; ++len, count *= 36) {
    if (m >= count) {
      m -= count;
      continue;
    }
    std::string rest;
    for (int k = 1; k < len; ++k, m /= 36) rest.insert(rest.begin(), kDigits[static_cast<std::size_t>(m % 36)]);
    tail += static_cast<char>('A' + m);
    return tail + rest;
  }
  return "";
}

Text<12> Candidate(const Shape& s, long n, long last_decimal) {
  std::string tail = Tail(n, last_decimal);
  if (tail.empty()) return Text<12>();
  std::string name = s.base.substr(0, 8 - std::min<std::size_t>(tail.size(), 8));
  name += tail;
  if (!s.ext.empty()) {
    name.push_back('.');
    name += s.ext;
  }
  return Text<12>(std::string_view(name));
}

std::string CaseKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

}  // namespace

void AssignAliases(const std::vector<std::string>& names, LongNameAliases& out, long last_decimal) {
  out.clear();
  // Every name an alias may not take, letter case ignored: the short names, then each alias given.
  std::unordered_set<std::string> taken;
  std::vector<const std::string*> longNames;
  for (const std::string& n : names) {
    // Every alias holds a "~": a short name without one can never be taken for one.
    if (!IsShortFileName(n))
      longNames.push_back(&n);
    else if (n.find('~') != std::string::npos)
      taken.insert(CaseKey(n));
  }
  std::sort(longNames.begin(), longNames.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  // Where the numbering of each shape (its six characters and its extension) goes on.
  std::unordered_map<std::string, long> next;
  out.reserve(longNames.size());
  for (const std::string* name : longNames) {
    Shape shape = ShapeOf(*name);
    long& n = next.try_emplace(shape.base + '.' + shape.ext, 1).first->second;
    Text<12> alias;
    for (;;) {
      alias = Candidate(shape, n++, last_decimal);
      if (alias.empty() || taken.insert(CaseKey(alias.view())).second) break;
    }
    out.push_back({*name, alias});
  }
}

namespace {

bool IsListable(DIR* d, const dirent* e) {
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Text<3> AliasExtensionOf(std::string_view name) { return Text<3>(std::string_view(ShapeOf(name).ext)); }

std::string_view ExtensionOfShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

Text<12> AliasOf(const LongNameAliases& aliases, std::string_view long_name) {
  auto it = std::lower_bound(aliases.begin(), aliases.end(), long_name,
                             [](const LongNameAlias& a, std::string_view n) { return a.long_name < n; });
  return it != aliases.end() && it->long_name == long_name ? it->alias : Text<12>();
}

Text<12> AliasAmong(std::string_view long_name, const std::vector<std::string>& names) {
  LongNameAliases all;
  AssignAliases(names, all);
  return AliasOf(all, long_name);
}

void ListLongNameAliases(const char* dir, LongNameAliases& out) {
  out.clear();
  DIR* d = opendir(dir == nullptr || *dir == '\0' ? "." : dir);
  if (d == nullptr) return;
  // Every entry's short name counts against collisions; only regular files get an alias.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name.empty() || name.front() == '.') continue;
    if (IsShortFileName(name) || IsListable(d, e)) names.emplace_back(name);
  }
  closedir(d);
  AssignAliases(names, out);
}

bool FindEntryOrAlias(const char* dir, std::string_view name, std::string& found) {
  found.clear();
  DIR* d = opendir(dir == nullptr || *dir == '\0' ? "." : dir);
  if (d == nullptr) return false;
  // An alias's numbers depend only on the names that give aliases of its extension.
  const bool alias = IsShortFileName(name) && name.find('~') != std::string_view::npos;
  const std::string_view ext = ExtensionOfShortName(name);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (SameIgnoringCase(entry, name)) {
      found = std::string(entry);
      break;
    }
    if (!alias || entry.front() == '.') continue;
    if (IsShortFileName(entry)) {
      if (entry.find('~') != std::string_view::npos && SameIgnoringCase(ExtensionOfShortName(entry), ext))
        names.emplace_back(entry);
    } else if (SameIgnoringCase(AliasExtensionOf(entry), ext) && IsListable(d, e)) {
      names.emplace_back(entry);
    }
  }
  closedir(d);
  if (!found.empty() || !alias) return !found.empty();
  LongNameAliases all;
  AssignAliases(names, all);
  for (const LongNameAlias& a : all)
    if (SameIgnoringCase(a.alias, name)) found = a.long_name;
  return !found.empty();
}

std::string LongNameOfAlias(const char* dir, std::string_view alias) {
  std::string found;
  if (alias.find('~') == std::string_view::npos || !FindEntryOrAlias(dir, alias, found)) return "";
  return SameIgnoringCase(found, alias) ? "" : found;
}

Str ScreenFormOfName(std::string_view name) {
  Str out;
  std::size_t i = 0;
  while (i < name.size() && out.size() < Str::capacity()) {
    char32_t c = 0;
    std::size_t at = i;
    if (!DecodeUtf8(name, i, c)) {
      i = at + 1;
      out += '?';
      continue;
    }
    Cp437Form f = TextCharToCp437(c);
    out += std::string_view(f.bytes, f.len);
  }
  return out;
}

bool IsShortFileName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  if (base < 1 || base > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    if (ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
  }
  for (char c : name)
    if (c != '.' && !Addressable(c)) return false;
  return true;
}
