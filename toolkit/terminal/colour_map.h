// Console colours as ANSI select-graphic-rendition parameters.  A console
// colour has bit 0 blue, bit 1 green, bit 2 red and bit 3 bright; ANSI
// numbers red as 1 and blue as 4, so red and blue trade places.
#pragma once

#include "toolkit/screen.h"

#include <string>

enum class ColourProfile {
    ANSI_16,        // bright colours as SGR 90-97 and 100-107
    LINUX_CONSOLE,  // bright foreground as bold + 30-37; no bright background
    // No colours at all (vt100, vt220, xterm-mono): a light background as
    // reverse video, a bright foreground as bold; only SGR 0, 1 and 7,
    // which every such terminal knows.
    MONOCHROME,
    MONOCHROME_NO_BOLD,  // the same, where the description has no bold
};

// Appends the one SGR sequence that sets both colours of `attribute`
// (foreground low nibble, background high nibble).  It fully determines
// what the terminal draws with, whatever it drew with before.
void appendColourSgr(std::string& out, CellAttribute attribute, ColourProfile profile);

// Appends what turns colours `from` (an attribute the terminal is known to
// draw with, or -1 when that is unknown) into `to`: only the parts that
// differ, so that a link's foreground costs "ESC [ 3 6 m" rather than both
// colours.  Nothing when they draw alike; the full form when `from` is -1.
void appendColourChange(std::string& out, int from, CellAttribute to, ColourProfile profile);
