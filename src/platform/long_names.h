// SPDX-License-Identifier: GPL-3.0-or-later
// Short aliases for long file names, made the way DOS-era systems made them: the first six valid
// characters of the name in upper case, "~1", "~2", ... in the order of the long names that share
// them, and the first three valid characters of the extension. An alias that a real short name of
// the directory already has is skipped, so an alias never names two files. Aliases depend only on
// the directory's names, so they are the same for every listing of an unchanged directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

// A DOS 8.3 name: 1-8 characters, optionally a dot and up to 3, none the program cannot address.
bool IsShortFileName(std::string_view name);

struct LongNameAlias {
  std::string long_name;  // as it stands on the disk
  Text<12> alias;
};
using LongNameAliases = std::vector<LongNameAlias>;

// Every regular file of the directory ("" the current one) whose name is no DOS 8.3 name, with its
// alias, in the order of the long names. Hidden files (a leading dot) have none.
void ListLongNameAliases(const char* dir, LongNameAliases& out);

// The long name in the directory whose alias is alias (letter case ignored); "" when none.
std::string LongNameOfAlias(const char* dir, std::string_view alias);

// The alias of a long name among the given names of one directory (the pure rule, for the tests).
Text<12> AliasAmong(std::string_view long_name, const std::vector<std::string>& names);
