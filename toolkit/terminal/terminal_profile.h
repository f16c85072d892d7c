// What the viewer assumes about the terminal it runs in: whether it can
// address the cursor at all, whether it reads and shows UTF-8, and whether
// it is the Linux console, which has no bright backgrounds and shows a
// bright foreground as bold.
#pragma once

#include <string>
#include <string_view>

struct TerminalProfile {
    bool addressesCursor = true;  // false for dumb and paper terminals
    bool utf8 = true;
    bool linuxConsole = false;
    // Erasing fills with the current background colour (terminfo's bce).
    bool backgroundErase = false;
};

// From the terminal type ($TERM) and the character set of the locale.  An
// empty or unknown type is taken for the xterm kind that nearly every
// terminal today is; only the types known to have no cursor addressing
// are refused.
TerminalProfile profileFor(std::string_view term, std::string_view codeset);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), asked without changing the process's own locale.  Where that
// locale is not installed, its name is taken for the answer.
std::string environmentCodeset();

// The profile of the terminal this process runs in.
TerminalProfile detectTerminalProfile();
