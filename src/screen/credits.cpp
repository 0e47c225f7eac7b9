// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/credits.h"

#include <array>

#include "screen/screen.h"

CreditTexts CreditStrings;

namespace {

// The credit texts are kept scrambled so that they cannot be changed with a simple byte editor.
constexpr std::uint8_t ScrambleKey(std::size_t i) { return static_cast<std::uint8_t>(0x5A + 17 * i); }

template <std::size_t N>
struct Scrambled {
  std::array<std::uint8_t, N> bytes{};
  std::size_t len = 0;
};

template <std::size_t N = 64>
consteval Scrambled<N> Scramble(std::string_view plain) {
  Scrambled<N> s;
  for (std::size_t i = 0; i < plain.size(); ++i)
    s.bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ ScrambleKey(i));
  s.len = plain.size();
  return s;
}

template <std::size_t N>
Str Unscramble(const Scrambled<N>& s) {
  Str plain;
  for (std::size_t i = 0; i < s.len; ++i) plain += static_cast<char>(s.bytes[i] ^ ScrambleKey(i));
  return plain;
}

constexpr auto kProduct = Scramble("Wortfalke"_cp);
constexpr auto kProduct2 = Scramble("Wortfalke 4.0"_cp);
constexpr auto kAuthor = Scramble("das Wortfalke-Team"_cp);
constexpr auto kAddress1 = Scramble("Projekt Wortfalke"_cp);
constexpr auto kAddress2 = Scramble("freie Software für die Schule"_cp);

}  // namespace

void UnscrambleCredits() {
  CreditStrings.ProductName = Unscramble(kProduct);
  CreditStrings.ProductName2 = Unscramble(kProduct2);
  CreditStrings.Author = Unscramble(kAuthor);
  CreditStrings.Address1 = Unscramble(kAddress1);
  CreditStrings.Address2 = Unscramble(kAddress2);
}

void SetCreditYear(int year) { CreditStrings.Year = IntText(year); }

Str CreditLine() {
  return CreditStrings.ProductName + " 4.0 - Vokabeltrainer - (C) " + CreditStrings.Year + " " + CreditStrings.Author;
}

// Shown on the help screen and centred on the message line, so it stays well within 80 columns.
Str RightsLine() {
  return CreditStrings.ProductName + " ist freie Software: GNU GPL, Version 3 oder später, ohne Gewähr."_cp;
}
