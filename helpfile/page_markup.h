// The bytes a page's text uses as markup, as the help file stores them: the
// reader's export, the page model and the compiler all read them from here.
#pragma once

// The page markup's control bytes.
inline constexpr unsigned char MARKUP_ESCAPE = 27;       // with the next byte: colour or literal pair
inline constexpr unsigned char MARKUP_SPAN_START = 16;   // DLE: hidden target or anchor follows
inline constexpr unsigned char MARKUP_LINK_TEXT = 2;     // STX: shown link text follows
inline constexpr unsigned char MARKUP_ANCHOR_NAME = 29;  // GS: anchor name follows
inline constexpr unsigned char MARKUP_SPAN_END = 23;     // ETB
inline constexpr unsigned char MARKUP_TAB = 9;
