#include "toolkit/console_keys.h"

#include "toolkit/keys.h"
#include "toolkit/pc_scan_codes.h"
#include "helpfile/code_page_437.h"

#include <array>

namespace {

// The PC key each function or cursor key's virtual-key code stands for.
struct ExtendedKey {
    unsigned virtualKey;
    PcKey key;
};

constexpr std::array<ExtendedKey, 25> EXTENDED_KEYS = {{
    {VK_CODE_F1 + 0, PcKey::F1},
    {VK_CODE_F1 + 1, PcKey::F2},
    {VK_CODE_F1 + 2, PcKey::F3},
    {VK_CODE_F1 + 3, PcKey::F4},
    {VK_CODE_F1 + 4, PcKey::F5},
    {VK_CODE_F1 + 5, PcKey::F6},
    {VK_CODE_F1 + 6, PcKey::F7},
    {VK_CODE_F1 + 7, PcKey::F8},
    {VK_CODE_F1 + 8, PcKey::F9},
    {VK_CODE_F1 + 9, PcKey::F10},
    {VK_CODE_F1 + 10, PcKey::F11},
    {VK_CODE_F12, PcKey::F12},
    {VK_CODE_HOME, PcKey::HOME},
    {VK_CODE_UP, PcKey::UP},
    {VK_CODE_PRIOR, PcKey::PAGE_UP},
    {VK_CODE_LEFT, PcKey::LEFT},
    {VK_CODE_CLEAR, PcKey::CENTER},
    {VK_CODE_RIGHT, PcKey::RIGHT},
    {VK_CODE_END, PcKey::END},
    {VK_CODE_DOWN, PcKey::DOWN},
    {VK_CODE_NEXT, PcKey::PAGE_DOWN},
    {VK_CODE_INSERT, PcKey::INSERT},
    {VK_CODE_DELETE, PcKey::DELETE},
    {VK_CODE_TAB, PcKey::TAB},
    {VK_CODE_BACK, PcKey::BACKSPACE},
}};

constexpr unsigned VK_CODE_LWIN = 0x5B, VK_CODE_RWIN = 0x5C, VK_CODE_CAPITAL = 0x14;
constexpr unsigned VK_CODE_NUMLOCK = 0x90, VK_CODE_SCROLL = 0x91;
constexpr unsigned VK_CODE_LSHIFT = 0xA0, VK_CODE_RMENU = 0xA5;
constexpr unsigned VK_CODE_OEM_PLUS = 0xBB, VK_CODE_OEM_MINUS = 0xBD;
constexpr unsigned VK_CODE_NUMPAD0 = 0x60, VK_CODE_NUMPAD9 = 0x69, VK_CODE_DECIMAL = 0x6E, VK_CODE_DIVIDE = 0x6F;
constexpr unsigned MAX_SCAN_CODE = 0x7F;

bool isModifierOrLock(unsigned key) {
    return key == VK_CODE_SHIFT || key == VK_CODE_CONTROL || key == VK_CODE_MENU || key == VK_CODE_CAPITAL ||
           key == VK_CODE_NUMLOCK || key == VK_CODE_SCROLL || key == VK_CODE_LWIN || key == VK_CODE_RWIN ||
           (key >= VK_CODE_LSHIFT && key <= VK_CODE_RMENU);
}

// A key of the keypad's digit block (0 to 9 and the point), in whichever
// form Num Lock gives it: the digit, or a cursor key without the flag that
// marks the separate cursor block.  With Alt held these type a character by
// its number, which comes with Alt's release; the PC gives them no Alt form.
bool isKeypadDigitKey(const ConsoleKeyRecord& record) {
    const unsigned key = record.virtualKey;
    if ((key >= VK_CODE_NUMPAD0 && key <= VK_CODE_NUMPAD9) || key == VK_CODE_DECIMAL) return true;
    if (record.controlState & CONSOLE_ENHANCED_KEY) return false;
    return (key >= VK_CODE_PRIOR && key <= VK_CODE_DOWN) || key == VK_CODE_CLEAR || key == VK_CODE_INSERT ||
           key == VK_CODE_DELETE;
}

const PcScanCodes* findExtended(unsigned virtualKey) {
    for (const ExtendedKey& entry : EXTENDED_KEYS)
        if (entry.virtualKey == virtualKey) return &pcScanCodes(entry.key);
    return nullptr;
}

// A typed character as its byte: ASCII as it is, the rest through code page
// 437, and a character that has no byte there is dropped rather than shown
// as some other one.
std::string characterKey(char16_t character) {
    if (character == 0 || character == 0x7F) return std::string();
    if (character < 0x80) return std::string(1, char(character));
    const int byte = unicodeToCp437(char32_t(character));
    return byte < 0 ? std::string() : std::string(1, char(byte));
}

std::string altKey(const ConsoleKeyRecord& record) {
    const unsigned key = record.virtualKey;
    // Alt with a letter is named by the letter the key types, whatever the
    // layout puts where, so that Alt+X is the key marked X on every keyboard.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return extendedKey(PC_ALT_SCAN_CODES[key]);
    if (key == VK_CODE_OEM_MINUS) return extendedKey(PC_ALT_SCAN_CODES['-']);
    if (key == VK_CODE_OEM_PLUS) return extendedKey(PC_ALT_SCAN_CODES['=']);
    if (key == VK_CODE_DIVIDE) return extendedKey(PC_ALT_KEYPAD_SLASH);
    if (key == VK_CODE_RETURN)
        return extendedKey((record.controlState & CONSOLE_ENHANCED_KEY) ? PC_ALT_KEYPAD_ENTER
                                                                          : PC_ALT_SCAN_CODES['\r']);
    if (key == VK_CODE_ESCAPE) return extendedKey(PC_ALT_ESCAPE);
    if (record.scanCode > 0 && record.scanCode <= MAX_SCAN_CODE) return extendedKey(int(record.scanCode));
    return std::string();
}

}  // namespace

std::string translateConsoleKey(const ConsoleKeyRecord& record) {
    // A character typed as Alt and digits on the keypad comes with the
    // release of Alt; every other release gives nothing.
    if (!record.keyDown) {
        if (record.virtualKey == VK_CODE_MENU && record.character >= 0x20) return characterKey(record.character);
        return std::string();
    }
    if (isModifierOrLock(record.virtualKey)) return std::string();

    const std::uint32_t state = record.controlState;
    bool alt = state & (CONSOLE_LEFT_ALT | CONSOLE_RIGHT_ALT);
    bool ctrl = state & (CONSOLE_LEFT_CTRL | CONSOLE_RIGHT_CTRL);
    const bool shift = state & CONSOLE_SHIFT;
    // AltGr reaches the console as Ctrl+Alt; with a character it is the
    // character the layout puts there, not a shortcut.
    if (alt && ctrl && record.character >= 0x20) alt = ctrl = false;
    if (alt && isKeypadDigitKey(record)) return std::string();

    if (const PcScanCodes* forms = findExtended(record.virtualKey)) {
        const int code = alt ? forms->alt : ctrl ? forms->ctrl : shift ? forms->shift : forms->plain;
        if (code != 0) return extendedKey(code);
        // A function or cursor key without a code in this form gives
        // nothing; Tab and Backspace have their one-byte forms below.
        if (forms->plain != 0) return std::string();
    }
    switch (record.virtualKey) {
    case VK_CODE_TAB: return std::string(KEY_TAB);
    case VK_CODE_BACK: return std::string(KEY_BACKSPACE);
    case VK_CODE_RETURN:
        if (!alt) return std::string(KEY_ENTER);
        break;
    case VK_CODE_ESCAPE:
        if (!alt) return std::string(KEY_ESC);
        break;
    default: break;
    }
    if (alt) return altKey(record);
    if (ctrl) {
        if (record.virtualKey >= 'A' && record.virtualKey <= 'Z')
            return std::string(1, char(record.virtualKey - 'A' + 1));
        // Ctrl with [ \ ] and the like: the control character the console made.
        if (record.character >= 1 && record.character < 0x20) return std::string(1, char(record.character));
        return std::string();
    }
    // A control character that comes on its own (pasted, or from a key the
    // table does not name) is still a one-byte key.
    if (record.character >= 1 && record.character < 0x20) return std::string(1, char(record.character));
    return characterKey(record.character);
}

MouseReading nextMouseReading(const MouseReading& before, const ConsoleMouseRecord& record) {
    MouseReading after = before;
    after.column = record.column;
    after.row = record.row;
    after.buttons = int(record.buttonState & (CONSOLE_LEFT_BUTTON | CONSOLE_RIGHT_BUTTON | CONSOLE_MIDDLE_BUTTON));
    if (record.eventFlags & CONSOLE_MOUSE_WHEELED) {
        // The high word is the signed distance turned, away from the user
        // positive; a fine-grained wheel's part of a notch still counts one.
        const int delta = std::int16_t(std::uint16_t(record.buttonState >> 16));
        int notches = delta / CONSOLE_WHEEL_DELTA;
        if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
        after.wheel += notches;
    }
    return after;
}
