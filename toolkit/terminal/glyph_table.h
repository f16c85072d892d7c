// Code page 437 glyphs for a terminal: every byte of a page is shown as the
// glyph it has in code page 437 (the help file's table), as UTF-8 where the
// terminal reads UTF-8 and as the nearest ASCII or VT100 line-drawing
// character where it does not.  No byte ever reaches the terminal as the
// control character it would be.
#pragma once

#include <cstdint>

#include "helpfile/code_page_437.h"  // cp437ToUnicode, unicodeToCp437, appendUtf8

// Stand-in for a glyph on a terminal without UTF-8: a printable ASCII
// character, drawn from the VT100 line-drawing set (ESC ( 0) when
// `lineDrawing` is set.
struct FallbackGlyph {
    char character;
    bool lineDrawing;
};
FallbackGlyph cp437Fallback(std::uint8_t byte);
