// Rows of the help view built from a line's bytes: through the page markup
// (colours, hidden link targets, anchors, tabs of three blanks) or as raw
// bytes.  Both builders fill module-level row buffers, allocated once and
// wide enough for the widest row the screen layer writes, so painting
// allocates nothing.
#pragma once

#include "pages/text_search.h"
#include "toolkit/screen.h"

#include <array>
#include <string_view>

// Foreground colour of each markup colour index.  Index 0 is ordinary text
// and blank fill, index 2 link text.
inline constexpr std::array<int, 16> MARKUP_PALETTE = {7, 15, 10, 5, 5, 5, 5, 5, 7, 7, 10, 12, 14, 10, 7, 7};

inline constexpr int MARKUP_LINK_COLOR = 2;

// The attribute of a colour index under the current colours: the palette's
// foreground over currentBackColor, or currentForeColor alone without colour.
CellAttribute markupAttribute(int index);

// Display columns of a line under the markup rules: a TAB 3, a shown byte or
// literal pair 1, colour pairs and everything hidden 0.
int markupDisplayWidth(std::string_view bytes);

// `width` cells (at most CELL_ROW_MAX) showing display columns firstColumn
// onwards, followed by a terminating cell {0, 0}.  The result stays valid
// until the next call.
const ScreenCell* renderMarkupRow(std::string_view bytes, int firstColumn, int width);

// `width` bytes (at most CELL_ROW_MAX): bytes firstColumn onwards, blanks
// past the end, then a zero byte.  No markup is read and a TAB stays a TAB.
// The result stays valid until the next call.
const char* renderPlainRow(std::string_view bytes, int firstColumn, int width);

// The attribute of a search match: a colour of its own, apart from the
// palette and the link colour; without colour, the text's colour made
// bright.
CellAttribute matchAttribute();
// The attribute of the current match, the one the cursor was taken to:
// apart from the other matches; reverse video without colour.
CellAttribute currentMatchAttribute();

// An extra pass over the row renderMarkupRow built last from the same
// arguments: the cells of every match of `search` in the line take
// matchAttribute().  Returns that row.
const ScreenCell* highlightMatches(const SearchText& search, std::string_view bytes, int firstColumn, int width);

// Over the same row: the cells of `match` (display columns of the line)
// take currentMatchAttribute().  Returns that row.
const ScreenCell* markCurrentMatch(ColumnRange match, int firstColumn, int width);
