// SPDX-License-Identifier: GPL-3.0-or-later
// Short aliases for long file names, made the way DOS-era systems made them: the first six valid
// characters of the name in upper case, "~1", "~2", ... in the order of the long names that share
// them, and the first three valid characters of the extension. From "~10" on the number takes
// characters of the name; where the digits run out, the tail goes on in letters and digits.
// An alias that a real short name or another alias of the directory already has (letter case
// ignored) is skipped, so an alias never names two files. Aliases depend only on the directory's
// names, so they are the same for every listing of an unchanged directory; once a listing has
// shown one, the program holds the real file it stands for and never looks the alias up again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/text.h"

// A DOS 8.3 name: 1-8 characters, optionally a dot and up to 3, none the program cannot address.
bool IsShortFileName(std::string_view name);

struct LongNameAlias {
  std::string long_name;  // as it stands on the disk
  Text<12> alias;
};
// Sorted by long name (byte by byte), so that a name's alias is found by a binary search.
using LongNameAliases = std::vector<LongNameAlias>;

// The alias of a long name in a list made by ListLongNameAliases or AssignAliases; "" when none.
Text<12> AliasOf(const LongNameAliases& aliases, std::string_view long_name);

// Every regular file of the directory ("" the current one) whose name is no DOS 8.3 name, with its
// alias. Hidden files (a leading dot) have none. One pass over the directory.
void ListLongNameAliases(const char* dir, LongNameAliases& out);

// The long name in the directory whose alias is alias (letter case ignored); "" when none.
// For names typed outside the file dialog (the command line); the dialog holds what it listed.
std::string LongNameOfAlias(const char* dir, std::string_view alias);
// In one pass over the directory: the entry whose name differs from name only in letter case,
// else, for a name shaped like an alias, the long name of that alias. False when neither is there.
bool FindEntryOrAlias(const char* dir, std::string_view name, std::string& found);
// The extension (up to three characters, upper case) the alias of a long name gets: aliases of
// one extension depend only on the names that give that extension.
Text<3> AliasExtensionOf(std::string_view name);

// The aliases of the long names among the names of one directory (the pure rule). The decimal
// numbers end at last_decimal before the tail goes on in letters; the default is where eight
// characters end them.
inline constexpr long kLastDecimalTail = 999999;
void AssignAliases(const std::vector<std::string>& names, LongNameAliases& out, long last_decimal = kLastDecimalTail);
Text<12> AliasAmong(std::string_view long_name, const std::vector<std::string>& names);

// A name on the disk (UTF-8 or any bytes) as code page 437 text for the screen: characters the
// code page lacks are transliterated or shown as "?".
Str ScreenFormOfName(std::string_view name);
