#include "toolkit/terminal/terminfo.h"

#include "toolkit/keys.h"

#include <array>
#include <cstdint>
#include <string>
// term.h defines a macro for every capability name; it is read here only.
#include <curses.h>
#include <term.h>

namespace {

// The capabilities whose key means the same in every entry, and the scan
// code of that key (Shift with a cursor key is the plain key on a PC).
struct KeyCapability {
    const char* name;
    std::uint8_t scanCode;
};
constexpr KeyCapability KEY_CAPABILITIES[] = {
    {"kcuu1", SCAN_UP},         {"kcud1", SCAN_DOWN},          {"kcub1", SCAN_LEFT},
    {"kcuf1", SCAN_RIGHT},      {"khome", SCAN_HOME},          {"kend", SCAN_END},
    {"kpp", SCAN_PAGE_UP},      {"knp", SCAN_PAGE_DOWN},       {"kich1", 82},
    {"kdch1", SCAN_DELETE},     {"kcbt", SCAN_SHIFT_TAB},      {"kf1", SCAN_F1},
    {"kf2", SCAN_F2},           {"kf3", SCAN_F3},              {"kf4", 62},
    {"kf5", 63},                {"kf6", 64},                   {"kf7", SCAN_F7},
    {"kf8", 66},                {"kf9", 67},                   {"kf10", 68},
    {"kf11", 133},              {"kf12", 134},                 {"kLFT5", SCAN_CTRL_LEFT},
    {"kRIT5", SCAN_CTRL_RIGHT}, {"kEND5", SCAN_CTRL_END},      {"kNXT5", SCAN_CTRL_PAGE_DOWN},
    {"kHOM5", SCAN_CTRL_HOME},  {"kPRV5", SCAN_CTRL_PAGE_UP},  {"kUP5", 141},
    {"kDN5", 145},              {"kDC5", 147},                 {"kIC5", 146},
    {"kHOM3", 151},             {"kUP3", 152},                 {"kPRV3", 153},
    {"kLFT3", 155},             {"kRIT3", 157},                {"kEND3", 159},
    {"kDN3", 160},              {"kNXT3", 161},                {"kIC3", 162},
    {"kDC3", 163},              {"kLFT", SCAN_LEFT},           {"kRIT", SCAN_RIGHT},
    {"kHOM", SCAN_HOME},        {"kEND", SCAN_END},            {"kPRV", SCAN_PAGE_UP},
    {"kNXT", SCAN_PAGE_DOWN},   {"kDC", SCAN_DELETE},          {"kIC", 82},
    {"kri", SCAN_UP},           {"kind", SCAN_DOWN},
};

// Shift with F1 to F12 is kf13 to kf24 in xterm's layout, where kf13 is
// "ESC [ 1 ; 2 P"; in the VT220's layout kf13 to kf20 are F13 to F20,
// which rxvt and the Linux console send for Shift with F3 to F10.
constexpr int SCAN_SHIFT_F1 = 84, SCAN_SHIFT_F11 = 135;

std::string stringCapability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // tigetstr answers (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::string();
    return value;
}

void addKey(std::vector<DescribedKey>& keys, const std::string& sequence, int scanCode) {
    if (sequence.size() < 2 || sequence[0] != '\x1b') return;
    keys.push_back({sequence, extendedKey(scanCode)});
}

void addShiftedFunctionKeys(std::vector<DescribedKey>& keys) {
    const std::string kf13 = stringCapability("kf13");
    const bool xtermLayout = kf13.size() > 2 && kf13.compare(kf13.size() - 2, 2, "2P") == 0;
    const bool vt220Layout = kf13 == "\x1b[25~";
    for (int key = 0; key < 12; ++key) {
        const std::string name = "kf" + std::to_string(13 + key);
        if (xtermLayout) addKey(keys, stringCapability(name.c_str()), key < 10 ? SCAN_SHIFT_F1 + key : SCAN_SHIFT_F11 + key - 10);
        else if (vt220Layout && key < 8) addKey(keys, stringCapability(name.c_str()), SCAN_SHIFT_F1 + 2 + key);
    }
}

}  // namespace

TerminalDescription readTerminalDescription(std::string_view term) {
    TerminalDescription description;
    if (term.empty()) return description;
    const std::string name(term);
    // The entry is loaded on its own and let go again: nothing of the
    // library's state outlives this call.
    TERMINAL* previous = set_curterm(nullptr);
    int status = 0;
    if (setupterm(name.c_str(), -1, &status) != OK || status != 1) {
        if (cur_term != nullptr) del_curterm(cur_term);
        set_curterm(previous);
        return description;
    }
    description.found = true;
    description.colours = tigetnum(const_cast<char*>("colors"));
    if (description.colours < 0) description.colours = -1;
    description.bold = !stringCapability("bold").empty();
    description.reverse = !stringCapability("rev").empty();
    description.keypadOn = stringCapability("smkx");
    description.keypadOff = stringCapability("rmkx");
    for (const KeyCapability& capability : KEY_CAPABILITIES)
        addKey(description.keys, stringCapability(capability.name), capability.scanCode);
    addShiftedFunctionKeys(description.keys);
    del_curterm(cur_term);
    set_curterm(previous);
    return description;
}
