// Which output the terminal gets: UTF-8 by the locale's character set, the
// Linux console's colours by the terminal type.
#include "toolkit/terminal/terminal_profile.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalProfile, FromTermAndCodeset) {
    struct Case {
        const char* term;
        const char* codeset;
        bool utf8;
        bool linuxConsole;
        bool backgroundErase = false;
    };
    const Case cases[] = {
        {"xterm-256color", "UTF-8", true, false, true},
        {"tmux-256color", "utf8", true, false, true},
        {"screen", "en_US.UTF-8", true, false},  // a locale name, where the locale is not installed
        {"screen-256color", "UTF-8", true, false},  // screen erases with the default colour
        {"xterm", "ANSI_X3.4-1968", false, false, true},
        {"xterm", "ISO-8859-1", false, false, true},
        {"vte-256color", "UTF-8", true, false, true},
        {"linux", "UTF-8", true, true, true},
        {"linux-16color", "ANSI_X3.4-1968", false, true, true},
        {"linuxish", "UTF-8", true, false},
        {"vt100", "UTF-8", true, false},
        {"dumb", "UTF-8", true, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.codeset);
        const TerminalProfile profile = profileFor(c.term, c.codeset);
        EXPECT_EQ(profile.utf8, c.utf8);
        EXPECT_EQ(profile.linuxConsole, c.linuxConsole);
        EXPECT_EQ(profile.backgroundErase, c.backgroundErase);
    }
}

}  // namespace
