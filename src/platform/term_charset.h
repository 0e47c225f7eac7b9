// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal that does not speak UTF-8: how each code page 437 character is written in the
// locale's 8-bit character set, and which code page 437 character each typed byte stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/term_glyphs.h"

// The character set of the locale in the environment (nl_langinfo(CODESET) after
// setlocale(LC_CTYPE, "")); the program's own locale stays "C".
std::string LocaleCodeset();

// Fills the tables for an 8-bit codeset that iconv knows and returns true; false for UTF-8 and
// for ASCII (the C locale), which are written as UTF-8, and for a set iconv does not know.
bool BuildTermCharset(const char* codeset, TermCharset& out);

// UTF-8 text in the codeset, "?" for what the set lacks.
std::string Utf8ToCodeset(const char* codeset, std::string_view utf8);
