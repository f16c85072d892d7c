#include "toolkit/console_keys.h"

#include "toolkit/keys.h"
#include "helpfile/code_page_437.h"

#include <array>

namespace {

// The extended scan codes of a function or cursor key: alone (or with
// Shift where the PC has no Shift form), with Shift, with Ctrl, with Alt.
// 0 where the PC gives the key no code in that form.
struct ExtendedForms {
    unsigned virtualKey;
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ExtendedForms, 25> EXTENDED_KEYS = {{
    {VK_CODE_F1 + 0, SCAN_F1 + 0, 84, 94, 104},
    {VK_CODE_F1 + 1, SCAN_F2, 85, 95, 105},
    {VK_CODE_F1 + 2, SCAN_F3, SCAN_SHIFT_F3, 96, 106},
    {VK_CODE_F1 + 3, 62, 87, 97, SCAN_ALT_F4},
    {VK_CODE_F1 + 4, 63, 88, 98, 108},
    {VK_CODE_F1 + 5, 64, 89, 99, 109},
    {VK_CODE_F1 + 6, SCAN_F7, 90, 100, 110},
    {VK_CODE_F1 + 7, 66, 91, 101, 111},
    {VK_CODE_F1 + 8, 67, 92, 102, 112},
    {VK_CODE_F1 + 9, 68, 93, 103, 113},
    {VK_CODE_F1 + 10, 133, 135, 137, 139},
    {VK_CODE_F12, 134, 136, 138, 140},
    {VK_CODE_HOME, SCAN_HOME, SCAN_HOME, SCAN_CTRL_HOME, 151},
    {VK_CODE_UP, SCAN_UP, SCAN_UP, 141, 152},
    {VK_CODE_PRIOR, SCAN_PAGE_UP, SCAN_PAGE_UP, SCAN_CTRL_PAGE_UP, 153},
    {VK_CODE_LEFT, SCAN_LEFT, SCAN_LEFT, SCAN_CTRL_LEFT, 155},
    {VK_CODE_CLEAR, 76, 76, 143, 0},
    {VK_CODE_RIGHT, SCAN_RIGHT, SCAN_RIGHT, SCAN_CTRL_RIGHT, 157},
    {VK_CODE_END, SCAN_END, SCAN_END, SCAN_CTRL_END, 159},
    {VK_CODE_DOWN, SCAN_DOWN, SCAN_DOWN, 145, 160},
    {VK_CODE_NEXT, SCAN_PAGE_DOWN, SCAN_PAGE_DOWN, SCAN_CTRL_PAGE_DOWN, 161},
    {VK_CODE_INSERT, 82, 82, 146, 162},
    {VK_CODE_DELETE, SCAN_DELETE, SCAN_DELETE, 147, 163},
    // Tab and Backspace have one-byte plain forms; the others are extended.
    {VK_CODE_TAB, 0, SCAN_SHIFT_TAB, 148, 165},
    {VK_CODE_BACK, 0, 0, 0, SCAN_ALT_BACKSPACE},
}};

// The scan code of each letter's key on the PC keyboard.  Alt with a letter
// is named by the letter the key types, whatever the layout puts where, so
// that Alt+X is the key marked X on every keyboard.
constexpr std::array<std::uint8_t, 26> LETTER_SCAN_CODES = {
    30, 48, 46, 32, 18, 33,         34, 35, 23, 36,         37,         38, 50,  // A-M
    49, 24, 25, 16, 19, SCAN_ALT_S, 20, 22, 47, SCAN_ALT_W, SCAN_ALT_X, 21, 44,  // N-Z
};
static_assert(LETTER_SCAN_CODES['I' - 'A'] == SCAN_ALT_I);

constexpr unsigned VK_CODE_LWIN = 0x5B, VK_CODE_RWIN = 0x5C, VK_CODE_CAPITAL = 0x14;
constexpr unsigned VK_CODE_NUMLOCK = 0x90, VK_CODE_SCROLL = 0x91;
constexpr unsigned VK_CODE_LSHIFT = 0xA0, VK_CODE_RMENU = 0xA5;
constexpr unsigned VK_CODE_OEM_PLUS = 0xBB, VK_CODE_OEM_MINUS = 0xBD;
constexpr unsigned VK_CODE_NUMPAD0 = 0x60, VK_CODE_NUMPAD9 = 0x69, VK_CODE_DECIMAL = 0x6E, VK_CODE_DIVIDE = 0x6F;
// The PC's Alt forms of the top-row digits 1..9 and 0, and of - and =.
constexpr int ALT_DIGIT_ONE = 120, ALT_DIGIT_ZERO = 129, ALT_MINUS = 130, ALT_EQUALS = 131;
constexpr int ALT_ENTER = 28, ALT_ESCAPE = 1;
// The keypad's own Alt forms, where its keys differ from the main block's.
constexpr int ALT_KEYPAD_SLASH = 164, ALT_KEYPAD_ENTER = 166;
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

const ExtendedForms* findExtended(unsigned key) {
    for (const ExtendedForms& forms : EXTENDED_KEYS)
        if (forms.virtualKey == key) return &forms;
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
    if (key >= 'A' && key <= 'Z') return extendedKey(LETTER_SCAN_CODES[key - 'A']);
    if (key >= '1' && key <= '9') return extendedKey(ALT_DIGIT_ONE + int(key - '1'));
    if (key == '0') return extendedKey(ALT_DIGIT_ZERO);
    if (key == VK_CODE_OEM_MINUS) return extendedKey(ALT_MINUS);
    if (key == VK_CODE_OEM_PLUS) return extendedKey(ALT_EQUALS);
    if (key == VK_CODE_DIVIDE) return extendedKey(ALT_KEYPAD_SLASH);
    if (key == VK_CODE_RETURN)
        return extendedKey((record.controlState & CONSOLE_ENHANCED_KEY) ? ALT_KEYPAD_ENTER : ALT_ENTER);
    if (key == VK_CODE_ESCAPE) return extendedKey(ALT_ESCAPE);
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

    if (const ExtendedForms* forms = findExtended(record.virtualKey)) {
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
