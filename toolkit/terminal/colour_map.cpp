#include "toolkit/terminal/colour_map.h"

#include <array>
#include <charconv>

namespace {

struct SgrColour {
    unsigned char code;
    bool bold;  // set only where brightness is shown as bold
};
using ColourTable = std::array<SgrColour, 16>;

// Indexed by console colour: black, blue, green, cyan, red, magenta, brown,
// light grey, then the eight bright ones.
constexpr ColourTable ANSI_FOREGROUND = {{
    {30, false},
    {34, false},
    {32, false},
    {36, false},
    {31, false},
    {35, false},
    {33, false},
    {37, false},
    {90, false},
    {94, false},
    {92, false},
    {96, false},
    {91, false},
    {95, false},
    {93, false},
    {97, false},
}};
constexpr ColourTable ANSI_BACKGROUND = {{
    {40, false},
    {44, false},
    {42, false},
    {46, false},
    {41, false},
    {45, false},
    {43, false},
    {47, false},
    {100, false},
    {104, false},
    {102, false},
    {106, false},
    {101, false},
    {105, false},
    {103, false},
    {107, false},
}};
constexpr ColourTable LINUX_FOREGROUND = {{
    {30, false},
    {34, false},
    {32, false},
    {36, false},
    {31, false},
    {35, false},
    {33, false},
    {37, false},
    {30, true},
    {34, true},
    {32, true},
    {36, true},
    {31, true},
    {35, true},
    {33, true},
    {37, true},
}};
constexpr ColourTable LINUX_BACKGROUND = {{
    {40, false},
    {44, false},
    {42, false},
    {46, false},
    {41, false},
    {45, false},
    {43, false},
    {47, false},
    {40, false},
    {44, false},
    {42, false},
    {46, false},
    {41, false},
    {45, false},
    {43, false},
    {47, false},
}};

void appendNumber(std::string& out, unsigned value) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

bool monochrome(ColourProfile profile) {
    return profile == ColourProfile::MONOCHROME || profile == ColourProfile::MONOCHROME_NO_BOLD;
}

// What a terminal without colours shows of an attribute: the /bw screen's
// bars and highlights are light grey behind black, its bright text white.
struct MonochromeLook {
    bool reverse;
    bool bold;
    bool operator==(const MonochromeLook&) const = default;
};

MonochromeLook monochromeLook(int attribute, ColourProfile profile) {
    return {((attribute >> 4) & 7) != 0, profile == ColourProfile::MONOCHROME && (attribute & 8) != 0};
}

// Always from plain attributes: "ESC [ 2 2 m" and "2 7 m" are younger than
// the VT100.
void appendMonochrome(std::string& out, MonochromeLook look) {
    out += "\x1b[0";
    if (look.bold) out += ";1";
    if (look.reverse) out += ";7";
    out += 'm';
}

}  // namespace

void appendColourSgr(std::string& out, CellAttribute attribute, ColourProfile profile) {
    if (monochrome(profile)) return appendMonochrome(out, monochromeLook(attribute, profile));
    const bool boldBright = profile == ColourProfile::LINUX_CONSOLE;
    const SgrColour fore = (boldBright ? LINUX_FOREGROUND : ANSI_FOREGROUND)[attribute & 0x0F];
    const SgrColour back = (boldBright ? LINUX_BACKGROUND : ANSI_BACKGROUND)[attribute >> 4];
    out += "\x1b[";
    // Bold is switched explicitly both ways on the Linux console, since it
    // is the only attribute that outlives a colour change there.
    if (boldBright) out += fore.bold ? "1;" : "22;";
    appendNumber(out, fore.code);
    out += ';';
    appendNumber(out, back.code);
    out += 'm';
}

void appendColourChange(std::string& out, int from, CellAttribute to, ColourProfile profile) {
    if (from < 0 || from > 0xFF) return appendColourSgr(out, to, profile);
    if (monochrome(profile)) {
        const MonochromeLook look = monochromeLook(to, profile);
        if (look != monochromeLook(from, profile)) appendMonochrome(out, look);
        return;
    }
    const bool boldBright = profile == ColourProfile::LINUX_CONSOLE;
    const ColourTable& foreTable = boldBright ? LINUX_FOREGROUND : ANSI_FOREGROUND;
    const ColourTable& backTable = boldBright ? LINUX_BACKGROUND : ANSI_BACKGROUND;
    const SgrColour foreWas = foreTable[from & 0x0F], fore = foreTable[to & 0x0F];
    const SgrColour backWas = backTable[(from >> 4) & 0x0F], back = backTable[to >> 4];
    const bool boldChanges = boldBright && fore.bold != foreWas.bold;
    const bool foreChanges = fore.code != foreWas.code;
    const bool backChanges = back.code != backWas.code;
    if (!boldChanges && !foreChanges && !backChanges) return;
    out += "\x1b[";
    const char* separator = "";
    if (boldChanges) {
        out += fore.bold ? "1" : "22";
        separator = ";";
    }
    if (foreChanges) {
        out += separator;
        appendNumber(out, fore.code);
        separator = ";";
    }
    if (backChanges) {
        out += separator;
        appendNumber(out, back.code);
    }
    out += 'm';
}
