#include "toolkit/terminal/terminal_profile.h"

#include "helpfile/ascii_case.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {

// The terminal types whose terminfo entries have no cursor addressing: the
// dumb terminal and its variants ("dumb-emacs-ansi" only adds colours; the
// dumb type is also what Emacs's shell buffers and many editors' output
// panes set), and the printing terminals.
constexpr std::array<std::string_view, 7> WITHOUT_CURSOR_ADDRESSING = {
    "glasstty", "lpr", "printer", "tty33", "tty35", "tty37", "tty43",
};

}  // namespace

TerminalProfile profileFor(std::string_view term, std::string_view codeset) {
    TerminalProfile profile;
    const std::string set = asciiLowered(codeset);
    profile.utf8 = set.find("utf-8") != std::string::npos || set.find("utf8") != std::string::npos;
    profile.linuxConsole = term == "linux" || term.substr(0, 6) == "linux-";
    // The families whose terminfo entries carry bce.  GNU screen is not
    // among them: it erases with the default colour unless told otherwise.
    static constexpr std::string_view ERASING_FAMILIES[] = {"xterm", "tmux",  "linux", "vte",       "gnome", "konsole",
                                                            "rxvt",  "putty", "kitty", "alacritty", "foot"};
    for (std::string_view family : ERASING_FAMILIES)
        if (term.substr(0, family.size()) == family && (term.size() == family.size() || term[family.size()] == '-'))
            profile.backgroundErase = true;
    profile.addressesCursor = term != "dumb" && term.substr(0, 5) != "dumb-" &&
                              std::find(WITHOUT_CURSOR_ADDRESSING.begin(), WITHOUT_CURSOR_ADDRESSING.end(), term) ==
                                  WITHOUT_CURSOR_ADDRESSING.end();
    return profile;
}

std::string environmentCodeset() {
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return codeset;
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return std::string();
}

TerminalProfile detectTerminalProfile() {
    const char* term = std::getenv("TERM");
    return profileFor(term ? term : "", environmentCodeset());
}
