// Code page 437 glyphs for a terminal: every byte of a page is shown as the
// glyph it has in code page 437, as UTF-8 where the terminal reads UTF-8 and
// as the nearest ASCII or VT100 line-drawing character where it does not.
// No byte ever reaches the terminal as the control character it would be.
#pragma once

#include <cstdint>
#include <string>

// The character that code page 437 shows for `byte`; byte 0 shows as a space.
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte 128..255 that shows `character`, or -1.  Bytes
// below 128 are never answered: the glyphs of 1..31 and 127 must not turn
// typed text into control keys.
int unicodeToCp437(char32_t character);

// Stand-in for a glyph on a terminal without UTF-8: a printable ASCII
// character, drawn from the VT100 line-drawing set (ESC ( 0) when
// `lineDrawing` is set.
struct FallbackGlyph {
    char character;
    bool lineDrawing;
};
FallbackGlyph cp437Fallback(std::uint8_t byte);

void appendUtf8(std::string& out, char32_t character);
