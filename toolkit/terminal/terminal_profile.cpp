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

// The type names of the terminals that have xterm's "meta sends escape"
// mode and save and restore it: xterm itself, mlterm and kterm.
constexpr std::string_view META_MODE_FAMILIES[] = {"xterm", "mlterm", "kterm"};

// Terminals known to show a frame between "CSI ? 2026 h" and "l" whole.
// Kitty's type is "xterm-kitty", so xterm's family is not enough to tell.
constexpr std::string_view SYNCHRONIZED_FAMILIES[] = {"xterm-kitty", "foot", "alacritty", "wezterm", "contour"};

bool inFamily(std::string_view term, std::string_view family) {
    return term.substr(0, family.size()) == family && (term.size() == family.size() || term[family.size()] == '-');
}

template <std::size_t N>
bool inAnyFamily(std::string_view term, const std::string_view (&families)[N]) {
    return std::any_of(std::begin(families), std::end(families),
                       [&](std::string_view family) { return inFamily(term, family); });
}

}  // namespace

TerminalProfile profileFor(std::string_view term, std::string_view codeset) {
    TerminalProfile profile;
    const std::string set = asciiLowered(codeset);
    profile.utf8 = set.find("utf-8") != std::string::npos || set.find("utf8") != std::string::npos;
    profile.linuxConsole = term == "linux" || term.substr(0, 6) == "linux-";
    // The families that erase with the background colour and know ECH and
    // EL, whatever their entries say: tmux does, though its entries (made
    // from screen's) list neither bce nor ech.  GNU screen is not among
    // them: it erases with the default colour unless told otherwise.
    static constexpr std::string_view ERASING_FAMILIES[] = {"xterm", "tmux",  "linux", "vte",       "gnome", "konsole",
                                                            "rxvt",  "putty", "kitty", "alacritty", "foot"};
    profile.backgroundErase = inAnyFamily(term, ERASING_FAMILIES);
    profile.eraseCharacters = profile.eraseLine = profile.backgroundErase;
    profile.metaSendsEscapeMode = inAnyFamily(term, META_MODE_FAMILIES);
    profile.synchronized = inAnyFamily(term, SYNCHRONIZED_FAMILIES);
    // The Linux console would print the question's last letter.
    profile.asksSynchronized = !profile.synchronized && !profile.linuxConsole;
    profile.addressesCursor = term != "dumb" && term.substr(0, 5) != "dumb-" &&
                              std::find(WITHOUT_CURSOR_ADDRESSING.begin(), WITHOUT_CURSOR_ADDRESSING.end(), term) ==
                                  WITHOUT_CURSOR_ADDRESSING.end();
    return profile;
}

void applyDescription(TerminalProfile& profile, const TerminalDescription& description) {
    if (!description.found) return;
    profile.colours = description.colours >= 8;
    profile.bold = description.bold;
    profile.keypadOn = description.keypadOn;
    profile.keypadOff = description.keypadOff;
    profile.keys = description.keys;
    profile.backgroundErase = profile.backgroundErase || description.backgroundErase;
    profile.eraseCharacters = profile.eraseCharacters || description.eraseCharacters;
    profile.eraseLine = profile.eraseLine || description.eraseLine;
    // Repeating only on the description's word: a terminal that does not
    // know REP would show its parameter as nothing and lose the glyphs.
    profile.repeat = description.repeat;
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
    TerminalProfile profile = profileFor(term ? term : "", environmentCodeset());
    applyDescription(profile, readTerminalDescription(term ? term : ""));
    return profile;
}
