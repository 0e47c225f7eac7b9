// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual ESC/P printer. Commands follow the ESC/P reference: LF also returns the carriage,
// ESC "w" does not change the line spacing and is not applied on the first line of a sheet when
// it arrives there, a full line wraps onto the next one, DC3 ignores everything up to DC1, and
// commands this printer has no use for are skipped with their parameters.
#include "pc/escp_layout.h"

#include <array>

namespace escp {
namespace {

enum class Align : std::uint8_t { Left, Centre, Right, Full };

struct Cell {
  char ch = ' ';
  bool used = false;
  Style style;
};

struct Printer {
  PrintedPages out;
  std::array<Cell, kColumns> cells{};
  int page = 0;  // sheets fed so far, empty ones included
  int line = 0;
  int column = 0;
  Style style;
  Align align = Align::Left;
  bool selected = true;
  bool single_height_line = false;  // ESC "w" arrived on the first line of the sheet
  int last_page_with_runs = -1;
  int pages_with_runs = 0;

  void Reset() {
    style = Style{};
    align = Align::Left;
  }

  void Put(char c) {
    if (column >= kColumns) LineFeed();  // a full line is printed and the next one begins
    Cell& cell = cells[static_cast<std::size_t>(column)];
    // An overprinted blank leaves the character under it.
    if (!(c == ' ' && cell.used && cell.ch != ' ')) cell = Cell{c, true, style};
    ++column;
  }

  static bool Plain(const Cell& c) { return !c.used || (c.ch == ' ' && !c.style.underline); }

  void PrintLine() {
    int first = 0, last = kColumns - 1;
    while (first < kColumns && Plain(cells[static_cast<std::size_t>(first)])) ++first;
    while (last >= first && Plain(cells[static_cast<std::size_t>(last)])) --last;
    if (first <= last) {
      int shift = 0;
      int width = last - first + 1;
      if (align == Align::Centre)
        shift = (kColumns - width) / 2 - first;
      else if (align == Align::Right)
        shift = kColumns - 1 - last;
      if (page != last_page_with_runs) {
        last_page_with_runs = page;
        ++pages_with_runs;
      }
      PrintedRun* run = nullptr;
      int blanks = 0;  // plain blanks since the last character: they join a run of the same style only
      for (int c = first; c <= last; ++c) {
        Cell cell = cells[static_cast<std::size_t>(c)];
        if (single_height_line) cell.style.double_height = false;
        if (Plain(cell)) {
          ++blanks;
          continue;
        }
        if (run == nullptr || run->style != cell.style) {
          out.runs.push_back(PrintedRun{pages_with_runs - 1, line, c + shift, std::string(), cell.style});
          run = &out.runs.back();
        } else {
          run->text.append(static_cast<std::size_t>(blanks), ' ');
        }
        blanks = 0;
        run->text += cell.ch;
      }
    }
    cells.fill(Cell{});
    single_height_line = false;
  }

  void LineFeed() {
    PrintLine();
    column = 0;
    if (++line >= kLinesPerPage) NewSheet();
  }

  void NewSheet() {
    PrintLine();
    ++page;
    line = 0;
    column = 0;
  }
};

bool On(std::uint8_t n) { return n == 1 || n == '1'; }

}  // namespace

PrintedPages LayOutPrintout(std::string_view bytes) {
  Printer p;
  const std::size_t size = bytes.size();
  auto byte = [&](std::size_t i) { return i < size ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0}; };
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t b = byte(i);
    if (!p.selected) {
      if (b == 0x11) p.selected = true;
      continue;
    }
    if (b >= 32 && b != 127) {
      p.Put(static_cast<char>(b));
      continue;
    }
    switch (b) {
      case '\r': p.column = 0; break;
      case '\n': p.LineFeed(); break;
      case '\f': p.NewSheet(); break;
      case '\t': p.column = (p.column / 8 + 1) * 8; break;
      case '\b':
        if (p.column > 0) --p.column;
        break;
      case 0x13: p.selected = false; break;
      case 0x1B: {
        std::uint8_t cmd = byte(++i);
        std::uint8_t n = byte(i + 1);
        switch (cmd) {
          case '@': p.Reset(); break;
          case 'E': p.style.bold = true; break;
          case 'F': p.style.bold = false; break;
          case '-':
            p.style.underline = On(n);
            ++i;
            break;
          case 'w':
            p.style.double_height = On(n);
            if (p.style.double_height && p.line == 0) p.single_height_line = true;
            ++i;
            break;
          case 'r':
            if (n <= 6) p.style.colour = static_cast<Colour>(n);
            ++i;
            break;
          case 'a':
            if ((n & 0x0F) <= 3) p.align = static_cast<Align>(n & 0x0F);
            ++i;
            break;
          case 'x':
            p.style.letter_quality = On(n);
            ++i;
            break;
          case '!':
            p.style.bold = (n & 0x08) != 0;
            p.style.underline = (n & 0x80) != 0;
            ++i;
            break;
          // One parameter byte: typeface, spacing, margins, tables, pitch and the like.
          case 'k':
          case '3':
          case 'A':
          case 'J':
          case 'j':
          case 'Q':
          case 'l':
          case 'N':
          case 'S':
          case 'U':
          case 'p':
          case 't':
          case 'R':
          case ' ':
          case '+':
          case 'I':
          case 'i':
          case 's':
          case 'q':
          case '/':
          case 'W':
          case 'c':
          case 'e':
          case 'f':
          case 'm':
          case 'b': ++i; break;
          case 'C': i += n == 0 ? 2 : 1; break;  // page length in lines, or 0 and inches
          case '$':
          case '\\':
          case '?': i += 2; break;
          case 'D':
          case 'B':  // tab stops up to a NUL
            while (i + 1 < size && byte(i + 1) != 0) ++i;
            ++i;
            break;
          case '(': {  // extended command: a letter, a two-byte count and that many bytes
            std::size_t count = byte(i + 2) + 256u * byte(i + 3);
            i += 3 + count;
            break;
          }
          case 'K':
          case 'L':
          case 'Y':
          case 'Z': {  // bit images: count of columns, one byte each
            std::size_t count = byte(i + 1) + 256u * byte(i + 2);
            i += 2 + count;
            break;
          }
          case '*': {  // bit image in mode m: one, three or six bytes per column
            std::uint8_t m = byte(i + 1);
            std::size_t perColumn = m >= 71 ? 6 : m >= 32 ? 3 : 1;
            std::size_t count = byte(i + 2) + 256u * byte(i + 3);
            i += 3 + count * perColumn;
            break;
          }
          default: break;  // no parameters, or not known: only the command byte is skipped
        }
        break;
      }
      default: break;  // other control bytes print nothing
    }
  }
  p.PrintLine();
  p.out.pages = p.pages_with_runs;
  return p.out;
}

}  // namespace escp
