// Code page 437, the character set of the viewer's screen, and the UTF-8 in
// which the page sources are written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "toolkit/terminal/glyph_table.h"  // appendUtf8, cp437ToUnicode

// The character that byte shows on the viewer's screen (byte 0: U+0000).
char32_t cp437Glyph(unsigned char byte);

// The byte that shows the character, or -1 when code page 437 has none.
// Control characters (U+0000 to U+001F, U+007F) have none: the bytes 1 to 31
// and 127 are written as the glyphs they show.
int cp437ByteOf(char32_t character);


struct Utf8Char {
    char32_t value = 0;
    int length = 1;  // bytes taken, at least 1 even when not valid
    bool valid = false;
};

// Decodes the character that starts at `at` (which must be inside `text`).
Utf8Char decodeUtf8(std::string_view text, std::size_t at);

// Page bytes as a UTF-8 terminal shows them; LF, CR and TAB pass unchanged.
std::string cp437ToUtf8(std::string_view bytes);
