// SPDX-License-Identifier: GPL-3.0-or-later
// The credit texts, kept scrambled in the program and unscrambled at start-up.
#pragma once

#include <string_view>

#include "pc/text.h"

struct CreditTexts {
  Str ProductName;  // "Wortfalke"
  Str ProductName2;  // the second form, used in running text
  Str Author;
  Str Address1;
  Str Address2;
  Str Year;  // the current year as decimal digits
};
extern CreditTexts CreditStrings;

void UnscrambleCredits();
void SetCreditYear(int year);
Str CreditLine();  // product, year and author
Str RightsLine();  // the licence notice of the help screen and the opening sequence
