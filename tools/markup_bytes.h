// The page bytes that the viewer takes as markup or as a line end, as the
// compiler writes and reads them back.
#pragma once

#include "helpfile/page_markup.h"

namespace markup {

inline constexpr unsigned char ESC = MARKUP_ESCAPE;
inline constexpr unsigned char DLE = MARKUP_SPAN_START;
inline constexpr unsigned char STX = MARKUP_LINK_TEXT;
inline constexpr unsigned char GS = MARKUP_ANCHOR_NAME;
inline constexpr unsigned char ETB = MARKUP_SPAN_END;
inline constexpr unsigned char TAB = MARKUP_TAB;
inline constexpr unsigned char CR = 13;
inline constexpr unsigned char LF = 10;

// A character of the source that shows one of these is stored as a literal
// pair (27, byte), so that the viewer draws it instead of obeying it.
constexpr bool isMarkupByte(unsigned char b) {
    return b == ESC || b == DLE || b == STX || b == GS || b == ETB || b == TAB || b == CR || b == LF;
}

}  // namespace markup
