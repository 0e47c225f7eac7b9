// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/long_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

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

Text<12> Candidate(const Shape& s, int n) {
  std::string tail(1, '~');
  tail += std::to_string(n);
  std::string name = s.base.substr(0, 8 - std::min<std::size_t>(tail.size(), 8));
  name += tail;
  if (!s.ext.empty()) {
    name.push_back('.');
    name += s.ext;
  }
  return Text<12>(std::string_view(name));
}

bool Taken(const std::vector<std::string>& shortNames, std::string_view alias) {
  for (const std::string& n : shortNames)
    if (SameIgnoringCase(n, alias)) return true;
  return false;
}

// Aliases for every long name among names; the long names come back sorted.
void Assign(const std::vector<std::string>& names, LongNameAliases& out) {
  out.clear();
  std::vector<std::string> shortNames, longNames;
  for (const std::string& n : names) (IsShortFileName(n) ? shortNames : longNames).push_back(n);
  std::sort(longNames.begin(), longNames.end());
  struct Next {
    Shape shape;
    int n;
  };
  std::vector<Next> counters;
  for (const std::string& name : longNames) {
    Shape shape = ShapeOf(name);
    auto it = std::find_if(counters.begin(), counters.end(),
                           [&](const Next& c) { return c.shape.base == shape.base && c.shape.ext == shape.ext; });
    if (it == counters.end()) it = counters.insert(counters.end(), Next{shape, 1});
    Text<12> alias;
    do alias = Candidate(shape, it->n++);
    while (Taken(shortNames, alias) && it->n < 1000000);
    out.push_back({name, alias});
  }
}

bool IsListable(DIR* d, const dirent* e) {
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Text<12> AliasAmong(std::string_view long_name, const std::vector<std::string>& names) {
  LongNameAliases all;
  Assign(names, all);
  for (const LongNameAlias& a : all)
    if (a.long_name == long_name) return a.alias;
  return Text<12>();
}

void ListLongNameAliases(const char* dir, LongNameAliases& out) {
  out.clear();
  DIR* d = opendir(dir == nullptr || *dir == '\0' ? "." : dir);
  if (d == nullptr) return;
  // Every entry's name counts against collisions; only regular files get an alias.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name.empty() || name.front() == '.') continue;
    if (IsShortFileName(name)) {
      names.emplace_back(name);
    } else if (IsListable(d, e)) {
      names.emplace_back(name);
    }
  }
  closedir(d);
  Assign(names, out);
}

std::string LongNameOfAlias(const char* dir, std::string_view alias) {
  if (alias.find('~') == std::string_view::npos) return "";
  LongNameAliases all;
  ListLongNameAliases(dir, all);
  for (const LongNameAlias& a : all)
    if (SameIgnoringCase(a.alias, alias)) return a.long_name;
  return "";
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
