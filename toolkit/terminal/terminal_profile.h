// What the viewer assumes about the terminal it runs in: whether it can
// address the cursor at all, whether it reads and shows UTF-8, and whether
// it is the Linux console, which has no bright backgrounds and shows a
// bright foreground as bold.
#pragma once

#include "toolkit/terminal/described_keys.h"
#include "toolkit/terminal/terminfo.h"

#include <string>
#include <string_view>
#include <vector>

struct TerminalProfile {
    bool addressesCursor = true;  // false for dumb and paper terminals
    bool utf8 = true;
    bool linuxConsole = false;
    // Erasing fills with the current background colour (terminfo's bce).
    bool backgroundErase = false;
    // The erasing and repeating forms the frame writer may use: ECH ("CSI n
    // X"), EL ("CSI K") and REP (the glyph, then "CSI n-1 b").  A terminal
    // of the families known to erase in colour has ECH and EL; otherwise
    // each is used only where the description lists it.
    bool eraseCharacters = false;
    bool eraseLine = false;
    bool repeat = false;
    // xterm's "meta sends escape" (private mode 1036), which the terminal
    // saves and restores with "CSI ? 1036 s" and "CSI ? 1036 r", as it does
    // its other private modes: xterm and its kin send Alt with a letter as
    // that letter's character + 128 otherwise, and UTF-8 makes that
    // another letter.
    bool metaSendsEscapeMode = false;
    // Frames wrapped in private mode 2026 are shown whole.  `synchronized`
    // is known from the type; `asksSynchronized`: a DECRQM question at start
    // may find it out.
    bool synchronized = false;
    bool asksSynchronized = true;
    // Colours as the terminal's description has them: none at all makes
    // the viewer draw as with /bw, in reverse video and bold alone.
    bool colours = true;
    bool bold = true;
    // The description's keypad-transmit strings (smkx, rmkx) and the keys
    // its entries say the terminal sends in that mode.
    std::string keypadOn;
    std::string keypadOff;
    std::vector<DescribedKey> keys;
};

// From the terminal type ($TERM) and the character set of the locale.  An
// empty or unknown type is taken for the xterm kind that nearly every
// terminal today is; only the types known to have no cursor addressing
// are refused.
TerminalProfile profileFor(std::string_view term, std::string_view codeset);

// What the terminal's description adds: its keys, its keypad mode, whether
// it has colours, and the erasing and repeating forms it lists.  A type
// with no description keeps the profile.
void applyDescription(TerminalProfile& profile, const TerminalDescription& description);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), asked without changing the process's own locale.  Where that
// locale is not installed, its name is taken for the answer.
std::string environmentCodeset();

// The profile of the terminal this process runs in.
TerminalProfile detectTerminalProfile();
