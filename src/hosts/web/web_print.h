// SPDX-License-Identifier: GPL-3.0-or-later
// A printout in the browser: the printer bytes laid out by the virtual ESC/P printer, as A4
// sheets of HTML for the page's print view (one element per sheet).
#pragma once

#include <string>
#include <string_view>

// The sheets as HTML: <section class="sheet"> per sheet, holding one <div class="line"> per print
// line with the line's runs as <span>s (classes b, u, dh, lq and the colour c-NAME). Text is UTF-8,
// escaped for HTML.
std::string PrintoutHtml(std::string_view printer_bytes);
