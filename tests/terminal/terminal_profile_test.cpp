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
    };
    const Case cases[] = {
        {"xterm-256color", "UTF-8", true, false},
        {"tmux-256color", "utf8", true, false},
        {"screen", "en_US.UTF-8", true, false},  // a locale name, where the locale is not installed
        {"xterm", "ANSI_X3.4-1968", false, false},
        {"xterm", "ISO-8859-1", false, false},
        {"linux", "UTF-8", true, true},
        {"linux-16color", "ANSI_X3.4-1968", false, true},
        {"linuxish", "UTF-8", true, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.codeset);
        const TerminalProfile profile = profileFor(c.term, c.codeset);
        EXPECT_EQ(profile.utf8, c.utf8);
        EXPECT_EQ(profile.linuxConsole, c.linuxConsole);
    }
}

}  // namespace
