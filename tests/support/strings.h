// Small text helpers shared by the unit tests and the end-to-end scenarios.
#pragma once

#include <string>
#include <string_view>

// The text without its leading and trailing blanks.
std::string Trim(std::string_view s);
// The text n times over.
std::string Repeat(std::string_view s, int n);
