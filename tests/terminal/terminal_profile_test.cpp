// Which output the terminal gets: UTF-8 by the locale's character set, the
// Linux console's colours by the terminal type, and whether it can be used
// at all (a terminal without cursor addressing cannot).
#include "toolkit/keys.h"
#include "toolkit/terminal/terminal_profile.h"
#include "toolkit/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(TerminalProfile, FromTermAndCodeset) {
    struct Case {
        const char* term;
        const char* codeset;
        bool utf8;
        bool linuxConsole;
        bool addressesCursor = true;
        bool backgroundErase = false;
    };
    const Case cases[] = {
        {"xterm-256color", "UTF-8", true, false, true, true},
        {"tmux-256color", "utf8", true, false, true, true},
        {"screen", "en_US.UTF-8", true, false},     // a locale name, where the locale is not installed
        {"screen-256color", "UTF-8", true, false},  // screen erases with the default colour
        {"xterm", "ANSI_X3.4-1968", false, false, true, true},
        {"xterm", "ISO-8859-1", false, false, true, true},
        {"vte-256color", "UTF-8", true, false, true, true},
        {"linux", "UTF-8", true, true, true, true},
        {"linux-16color", "ANSI_X3.4-1968", false, true, true, true},
        {"linuxish", "UTF-8", true, false},
        {"vt100", "UTF-8", true, false},
        {"", "", false, false},  // unset: taken for the xterm kind
        {"dumb", "UTF-8", true, false, false},
        {"lpr", "ANSI_X3.4-1968", false, false, false},
        {"dumb-emacs-ansi", "UTF-8", true, false, false},  // colours, but no cursor addressing
        {"dumbo", "UTF-8", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.codeset);
        const TerminalProfile profile = profileFor(c.term, c.codeset);
        EXPECT_EQ(profile.utf8, c.utf8);
        EXPECT_EQ(profile.linuxConsole, c.linuxConsole);
        EXPECT_EQ(profile.addressesCursor, c.addressesCursor);
        EXPECT_EQ(profile.backgroundErase, c.backgroundErase);
    }
}

// Whether the terminfo entry of `name` has cursor addressing (cup); -1 when
// the entry is not installed.
int terminfoHasCup(const std::string& name) {
    const std::string command = "infocmp -1 " + name + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, count);
    if (text.empty()) return -1;
    return text.find("\tcup=") != std::string::npos ? 1 : 0;
}

// The terminals refused and taken agree with the machine's terminfo.
TEST(TerminalProfile, CursorAddressingAgreesWithTerminfo) {
    const char* const types[] = {"dumb",  "glasstty",       "lpr",   "printer", "tty33",         "tty43",
                                 "xterm", "xterm-256color", "linux", "screen",  "tmux-256color", "vt100",
                                 "rxvt",  "dumb-emacs-ansi"};
    int checked = 0;
    for (const char* type : types) {
        const int cup = terminfoHasCup(type);
        if (cup < 0) continue;
        ++checked;
        EXPECT_EQ(profileFor(type, "UTF-8").addressesCursor, cup == 1) << type;
    }
    if (checked == 0) GTEST_SKIP() << "no terminfo entry installed";
}

// Which terminals get xterm's meta mode and synchronized output, and which
// are asked about the latter.
TEST(TerminalProfile, MetaModeAndSynchronizedOutputByType) {
    struct Case {
        const char* term;
        bool metaMode;
        bool synchronized;
        bool asks;
    };
    const Case cases[] = {
        {"xterm", true, false, true},         {"xterm-256color", true, false, true},
        {"mlterm", true, false, true},        {"kterm", true, false, true},
        {"xterm-kitty", true, true, false},   {"foot", false, true, false},
        {"vte-256color", false, false, true}, {"tmux-256color", false, false, true},
        {"rxvt-unicode", false, false, true}, {"linux", false, false, false},
        {"xtermish", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const TerminalProfile profile = profileFor(c.term, "UTF-8");
        EXPECT_EQ(profile.metaSendsEscapeMode, c.metaMode);
        EXPECT_EQ(profile.synchronized, c.synchronized);
        EXPECT_EQ(profile.asksSynchronized, c.asks);
    }
}

// The entry of `name` as infocmp prints it, one capability a line; empty
// when it is not installed.
std::string infocmpEntry(const std::string& name) {
    const std::string command = "infocmp -1 " + name + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::string();
    std::string text;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, count);
    return text;
}

// The output forms the writer may use, as the machine's terminfo database
// has them, against infocmp's own reading of the same entries; and what
// they are known to be in the entries of Debian's ncurses.
TEST(TerminalDescription, OutputFormsAgreeWithInfocmp) {
    struct Case {
        const char* term;
        bool backgroundErase, eraseCharacters, eraseLine, repeat;
    };
    const Case cases[] = {
        {"xterm", true, true, true, true},    {"xterm-256color", true, true, true, true},
        {"tmux-256color", false, false, true, false}, {"screen", false, false, true, false},
        {"linux", true, true, true, false},   {"vt100", false, false, true, false},  // el with padding
    };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const std::string entry = infocmpEntry(c.term);
        if (entry.empty()) continue;
        ++checked;
        const TerminalDescription description = readTerminalDescription(c.term);
        ASSERT_TRUE(description.found);
        EXPECT_EQ(description.backgroundErase, entry.find("\tbce,") != std::string::npos);
        EXPECT_EQ(description.eraseCharacters, entry.find("\tech=\\E[%p1%dX,") != std::string::npos);
        EXPECT_EQ(description.eraseLine, entry.find("\tel=\\E[K") != std::string::npos);
        EXPECT_EQ(description.repeat, entry.find("\trep=%p1%c\\E[%p2%{1}%-%db,") != std::string::npos);
        EXPECT_EQ(description.backgroundErase, c.backgroundErase);
        EXPECT_EQ(description.eraseCharacters, c.eraseCharacters);
        EXPECT_EQ(description.eraseLine, c.eraseLine);
        EXPECT_EQ(description.repeat, c.repeat);
    }
    if (checked == 0) GTEST_SKIP() << "no terminfo entry installed";
}

// The forms a profile lets the writer use: a family known to erase in
// colour has ECH and EL whatever its entry lists (tmux's lists neither bce
// nor ech); any other type has what its description lists; REP only ever
// on the description's word.
TEST(TerminalProfile, OutputFormsFromTheFamilyAndTheDescription) {
    struct Case {
        const char* term;
        bool found, bce, ech, el, rep;  // the description
        bool backgroundErase, eraseCharacters, eraseLine, repeat;
    };
    const Case cases[] = {
        {"xterm-256color", true, true, true, true, true, true, true, true, true},
        {"xterm-256color", true, true, true, true, false, true, true, true, false},  // an entry without rep
        {"tmux-256color", true, false, false, true, false, true, true, true, false},
        {"tmux-256color", false, false, false, false, false, true, true, true, false},  // no entry
        {"acme", true, true, true, true, true, true, true, true, true},
        {"acme", true, false, true, true, true, false, true, true, true},  // each lacking in turn
        {"acme", true, true, false, true, true, true, false, true, true},
        {"acme", true, true, true, false, true, true, true, false, true},
        {"acme", false, true, true, true, true, false, false, false, false},  // not found: nothing of it
        {"screen", true, false, false, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.found ? "" : " without entry"));
        TerminalDescription description;
        description.found = c.found;
        description.backgroundErase = c.bce;
        description.eraseCharacters = c.ech;
        description.eraseLine = c.el;
        description.repeat = c.rep;
        TerminalProfile profile = profileFor(c.term, "UTF-8");
        applyDescription(profile, description);
        EXPECT_EQ(profile.backgroundErase, c.backgroundErase);
        EXPECT_EQ(profile.eraseCharacters, c.eraseCharacters);
        EXPECT_EQ(profile.eraseLine, c.eraseLine);
        EXPECT_EQ(profile.repeat, c.repeat);
    }
}

std::string keyOf(const TerminalDescription& description, std::string_view sequence) {
    for (const DescribedKey& key : description.keys)
        if (key.sequence == sequence) return key.key;
    return std::string();
}

// Descriptions as the machine's terminfo database has them: st's keypad
// mode and keys, the terminals without colours, an unknown type.
TEST(TerminalDescription, FromTheTerminfoDatabase) {
    const TerminalDescription st = readTerminalDescription("st-256color");
    if (!st.found) GTEST_SKIP() << "no terminfo entry for st";
    EXPECT_EQ(st.keypadOn, "\x1b[?1h\x1b=");
    EXPECT_EQ(st.keypadOff, "\x1b[?1l\x1b>");
    EXPECT_EQ(keyOf(st, "\x1b[3~"), std::string(KEY_DELETE));
    EXPECT_EQ(keyOf(st, "\x1bOP"), std::string(KEY_F1));
    EXPECT_EQ(keyOf(st, "\x1b[18;2~"), std::string(KEY_SHIFT_F7));  // kf19 in xterm's layout
    EXPECT_EQ(keyOf(st, "\x1b[P"), "");  // what st sends for Delete outside keypad mode is no key of its entry
    EXPECT_EQ(st.colours, 256);
    TerminalProfile profile = profileFor("st-256color", "UTF-8");
    applyDescription(profile, st);
    EXPECT_TRUE(profile.colours);
    EXPECT_EQ(profile.keys.size(), st.keys.size());

    for (const char* mono : {"vt100", "vt220", "xterm-mono"}) {
        SCOPED_TRACE(mono);
        const TerminalDescription description = readTerminalDescription(mono);
        ASSERT_TRUE(description.found);
        EXPECT_EQ(description.colours, -1);
        TerminalProfile monoProfile = profileFor(mono, "UTF-8");
        applyDescription(monoProfile, description);
        EXPECT_FALSE(monoProfile.colours);
        EXPECT_EQ(monoProfile.bold, description.bold);
    }
    EXPECT_TRUE(readTerminalDescription("vt100").bold);

    const TerminalDescription unknown = readTerminalDescription("no-such-terminal-type");
    EXPECT_FALSE(unknown.found);
    TerminalProfile kept = profileFor("no-such-terminal-type", "UTF-8");
    applyDescription(kept, unknown);
    EXPECT_TRUE(kept.colours) << "a type without a description is taken for the xterm kind";
    EXPECT_FALSE(readTerminalDescription("").found);
}

}  // namespace
