#include "toolkit/terminal/terminal_profile.h"

#include "helpfile/ascii_case.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

TerminalProfile profileFor(std::string_view term, std::string_view codeset) {
    TerminalProfile profile;
    const std::string set = asciiLowered(codeset);
    profile.utf8 = set.find("utf-8") != std::string::npos || set.find("utf8") != std::string::npos;
    profile.linuxConsole = term == "linux" || term.substr(0, 6) == "linux-";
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
