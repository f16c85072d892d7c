// Text for a terminal: a page's bytes may hold ESC and the other control
// bytes, which a terminal would act on (an escape sequence planted in a
// help file could retitle the window, move the cursor or answer back).
#pragma once

#include <string>
#include <string_view>

// `text` with every control byte but TAB, LF and CR (C0, DEL, and the C1
// range 128 to 159, which an 8-bit terminal takes as controls too) written
// as the character code page 437 shows for it, in the locale's encoding
// where that has it, else as "?".  Other bytes pass unchanged.
std::string visibleControlBytes(std::string_view text);
