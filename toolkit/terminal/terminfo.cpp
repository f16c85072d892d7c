#include "toolkit/terminal/terminfo.h"

#include "toolkit/keys.h"
#include "toolkit/pc_scan_codes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
// term.h defines a macro for every capability name; it is read here only.
#include <curses.h>
#include <term.h>

namespace {

// The capabilities whose key means the same in every entry: a PC key and
// the modifier it is named with (Shift with a cursor key is the plain key
// on a PC, which the table gives as its Shift form).
enum class Form : std::uint8_t { PLAIN, SHIFT, CTRL, ALT };
struct KeyCapability {
    const char* name;
    PcKey key;
    Form form;
};
constexpr KeyCapability KEY_CAPABILITIES[] = {
    {"kcuu1", PcKey::UP, Form::PLAIN},         {"kcud1", PcKey::DOWN, Form::PLAIN},
    {"kcub1", PcKey::LEFT, Form::PLAIN},       {"kcuf1", PcKey::RIGHT, Form::PLAIN},
    {"khome", PcKey::HOME, Form::PLAIN},       {"kend", PcKey::END, Form::PLAIN},
    {"kpp", PcKey::PAGE_UP, Form::PLAIN},      {"knp", PcKey::PAGE_DOWN, Form::PLAIN},
    {"kich1", PcKey::INSERT, Form::PLAIN},     {"kdch1", PcKey::DELETE, Form::PLAIN},
    {"kcbt", PcKey::TAB, Form::SHIFT},         {"kf1", PcKey::F1, Form::PLAIN},
    {"kf2", PcKey::F2, Form::PLAIN},           {"kf3", PcKey::F3, Form::PLAIN},
    {"kf4", PcKey::F4, Form::PLAIN},           {"kf5", PcKey::F5, Form::PLAIN},
    {"kf6", PcKey::F6, Form::PLAIN},           {"kf7", PcKey::F7, Form::PLAIN},
    {"kf8", PcKey::F8, Form::PLAIN},           {"kf9", PcKey::F9, Form::PLAIN},
    {"kf10", PcKey::F10, Form::PLAIN},         {"kf11", PcKey::F11, Form::PLAIN},
    {"kf12", PcKey::F12, Form::PLAIN},         {"kLFT5", PcKey::LEFT, Form::CTRL},
    {"kRIT5", PcKey::RIGHT, Form::CTRL},       {"kEND5", PcKey::END, Form::CTRL},
    {"kNXT5", PcKey::PAGE_DOWN, Form::CTRL},   {"kHOM5", PcKey::HOME, Form::CTRL},
    {"kPRV5", PcKey::PAGE_UP, Form::CTRL},     {"kUP5", PcKey::UP, Form::CTRL},
    {"kDN5", PcKey::DOWN, Form::CTRL},         {"kDC5", PcKey::DELETE, Form::CTRL},
    {"kIC5", PcKey::INSERT, Form::CTRL},       {"kHOM3", PcKey::HOME, Form::ALT},
    {"kUP3", PcKey::UP, Form::ALT},            {"kPRV3", PcKey::PAGE_UP, Form::ALT},
    {"kLFT3", PcKey::LEFT, Form::ALT},         {"kRIT3", PcKey::RIGHT, Form::ALT},
    {"kEND3", PcKey::END, Form::ALT},          {"kDN3", PcKey::DOWN, Form::ALT},
    {"kNXT3", PcKey::PAGE_DOWN, Form::ALT},    {"kIC3", PcKey::INSERT, Form::ALT},
    {"kDC3", PcKey::DELETE, Form::ALT},        {"kLFT", PcKey::LEFT, Form::SHIFT},
    {"kRIT", PcKey::RIGHT, Form::SHIFT},       {"kHOM", PcKey::HOME, Form::SHIFT},
    {"kEND", PcKey::END, Form::SHIFT},         {"kPRV", PcKey::PAGE_UP, Form::SHIFT},
    {"kNXT", PcKey::PAGE_DOWN, Form::SHIFT},   {"kDC", PcKey::DELETE, Form::SHIFT},
    {"kIC", PcKey::INSERT, Form::SHIFT},       {"kri", PcKey::UP, Form::SHIFT},
    {"kind", PcKey::DOWN, Form::SHIFT},
};

int scanCodeOf(PcKey key, Form form) {
    const PcScanCodes& codes = pcScanCodes(key);
    switch (form) {
    case Form::SHIFT: return codes.shift;
    case Form::CTRL: return codes.ctrl;
    case Form::ALT: return codes.alt;
    case Form::PLAIN: break;
    }
    return codes.plain;
}

std::string stringCapability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // tigetstr answers (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::string();
    return value;
}

// The output forms the frame writer knows, and the one capability each
// must be, byte for byte (less any padding): an entry with another form
// for one of them is taken to lack it.
constexpr std::string_view ERASE_CHARACTERS_FORM = "\x1b[%p1%dX";
constexpr std::string_view ERASE_LINE_FORM = "\x1b[K";
constexpr std::string_view REPEAT_FORM = "%p1%c\x1b[%p2%{1}%-%db";

// A string capability without its padding ("$<3>"), which a pseudo-terminal
// needs none of.
std::string withoutPadding(std::string value) {
    for (std::size_t at = value.find("$<"); at != std::string::npos; at = value.find("$<", at)) {
        const std::size_t end = value.find('>', at);
        if (end == std::string::npos) break;
        value.erase(at, end + 1 - at);
    }
    return value;
}

bool hasForm(const char* name, std::string_view form) { return withoutPadding(stringCapability(name)) == form; }

void addKey(std::vector<DescribedKey>& keys, const std::string& sequence, int scanCode) {
    // One-byte keys (kbs, a kcub1 of ^H) keep the meaning the console layer
    // gives their byte.
    if (sequence.size() < 2 || sequence[0] != '\x1b' || scanCode == 0) return;
    keys.push_back({sequence, extendedKey(scanCode)});
}

// Shift with F1 to F12 is kf13 to kf24 in xterm's layout, where kf13 is
// "ESC [ 1 ; 2 P"; in the VT220's layout kf13 to kf20 are F13 to F20,
// which rxvt and the Linux console send for Shift with F3 to F10.
void addShiftedFunctionKeys(std::vector<DescribedKey>& keys) {
    const std::string kf13 = stringCapability("kf13");
    const bool xtermLayout = kf13.size() > 2 && kf13.compare(kf13.size() - 2, 2, "2P") == 0;
    const bool vt220Layout = kf13 == "\x1b[25~";
    if (!xtermLayout && !vt220Layout) return;
    const int first = xtermLayout ? 0 : 2;  // the F-key kf13 is Shift with
    const int count = xtermLayout ? 12 : 8;
    for (int i = 0; i < count; ++i) {
        const std::string name = "kf" + std::to_string(13 + i);
        addKey(keys, stringCapability(name.c_str()), pcScanCodes(PcKey(int(PcKey::F1) + first + i)).shift);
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
    description.keypadOn = stringCapability("smkx");
    description.keypadOff = stringCapability("rmkx");
    description.backgroundErase = tigetflag(const_cast<char*>("bce")) > 0;
    description.eraseCharacters = hasForm("ech", ERASE_CHARACTERS_FORM);
    description.eraseLine = hasForm("el", ERASE_LINE_FORM);
    description.repeat = hasForm("rep", REPEAT_FORM);
    for (const KeyCapability& capability : KEY_CAPABILITIES)
        addKey(description.keys, stringCapability(capability.name), scanCodeOf(capability.key, capability.form));
    addShiftedFunctionKeys(description.keys);
    del_curterm(cur_term);
    set_curterm(previous);
    return description;
}
