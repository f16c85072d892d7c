// Windows console records as key strings and mouse readings: the table of
// what each key gives, run on Linux and under Wine alike.
#include "toolkit/console_keys.h"
#include "toolkit/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These stand for bits of the record's state word and are joined with |, as in ENHANCED | LALT for
// Alt with a cursor key. NONE has no bit set, so it cannot be combined with another to any effect.
constexpr std::uint32_t NONE = 0, SHIFT = CONSOLE_SHIFT, LCTRL = CONSOLE_LEFT_CTRL, RCTRL = CONSOLE_RIGHT_CTRL;
// Windows reports AltGr as right Alt together with left Ctrl, so ALTGR carries both bits. The
// table needs it apart from LALT: 'Q' with ALTGR and the character @ must type "@", while 'W' with
// LALT and the character w must give the Alt key, not the letter.
constexpr std::uint32_t LALT = CONSOLE_LEFT_ALT, ALTGR = CONSOLE_RIGHT_ALT | CONSOLE_LEFT_CTRL;
// ENHANCED tells keys that share a scan code apart. With Alt held, Del at 0x53 gives
// extendedKey(163) when the bit is set and nothing when it is clear, as that is the keypad's
// point. Scan code 0x35 likewise gives 164 with the bit and 53 without it.
constexpr std::uint32_t ENHANCED = CONSOLE_ENHANCED_KEY, NUM_LOCK = CONSOLE_NUM_LOCK;

// One record and the whole key string it must give. A row depends on no other row, so rows can be
// added or moved freely.
struct KeyCase {
    const char* what;
    ConsoleKeyRecord record;
    // Empty means that the record must give no key at all, which is checked as strictly as any
    // other result.
    std::string expected;
};

// Builds the record of a key press. A character of 0 means the press carries none, as for F1 or
// the cursor keys. Releases differ in the first member, so the table writes those out in braces
// with false.
ConsoleKeyRecord down(unsigned virtualKey, unsigned scanCode, char16_t character, std::uint32_t state) {
    return {true, virtualKey, scanCode, character, state};
}

// A string_view does not turn into a std::string by itself, so the KEY_ constants need this
// explicit copy to fill KeyCase::expected. The copy goes by the view's length, so a zero byte
// inside a view would be kept.
std::string key(std::string_view bytes) { return std::string(bytes); }

// Each record is translated on its own, with no state carried between calls, so everything that
// decides the key must be in the record: press or release, virtual key, scan code, character and
// state bits.
TEST(ConsoleKeys, EveryKeyOfTheTableAndItsNeighbours) {
    // Characters go in as UTF-16 and come out as code page 437 bytes, so U+00E9 gives "\x82". Many
    // Alt results follow from the scan code. Alt+Enter is the code itself, 0x1C = 28. The digits
    // add 118: 1 has 0x02 and gives 120, 0 has 0x0B and gives 129. The cursor block adds 80: Home
    // has 0x47 = 71 and gives 151, Del has 0x53 = 83 and gives 163.
    const KeyCase cases[] = {
        {"Enter", down(VK_CODE_RETURN, 0x1C, u'\r', NONE), key(KEY_ENTER)},
        {"Esc with its character", down(VK_CODE_ESCAPE, 0x01, 0x1B, NONE), key(KEY_ESC)},
        {"Esc without a character", down(VK_CODE_ESCAPE, 0x01, 0, NONE), key(KEY_ESC)},
        {"Tab", down(VK_CODE_TAB, 0x0F, u'\t', NONE), key(KEY_TAB)},
        {"Shift+Tab", down(VK_CODE_TAB, 0x0F, u'\t', SHIFT), key(KEY_SHIFT_TAB)},
        {"Backspace", down(VK_CODE_BACK, 0x0E, 0x08, NONE), key(KEY_BACKSPACE)},
        {"Shift+Backspace", down(VK_CODE_BACK, 0x0E, 0x08, SHIFT), key(KEY_BACKSPACE)},
        {"Alt+Backspace", down(VK_CODE_BACK, 0x0E, 0x08, LALT), extendedKey(14)},
        {"Ctrl+C", down('C', 0x2E, 0x03, LCTRL), key(KEY_CTRL_C)},
        {"Ctrl+F", down('F', 0x21, 0x06, LCTRL), key(KEY_CTRL_F)},
        {"Ctrl+W, right Ctrl", down('W', 0x11, 0x17, RCTRL), key(KEY_CTRL_W)},
        {"Ctrl+X without a character", down('X', 0x2D, 0, LCTRL), key(KEY_CTRL_X)},
        {"Ctrl+[ is Esc's byte", down(0xDB, 0x1A, 0x1B, LCTRL), key(KEY_ESC)},
        {"Ctrl+digit types nothing", down('5', 0x06, 0, LCTRL), ""},
        {"a small letter", down('A', 0x1E, u'a', NONE), "a"},
        {"a capital", down('A', 0x1E, u'A', SHIFT), "A"},
        {"caps lock on", down('Q', 0x10, u'Q', CONSOLE_CAPS_LOCK), "Q"},
        {"space", down(0x20, 0x39, u' ', NONE), " "},
        {"tilde", down(0xC0, 0x29, u'~', SHIFT), "~"},
        {"keypad digit with Num Lock", down(0x65, 0x4C, u'5', NUM_LOCK), "5"},
        {"e acute in code page 437", down(0xDE, 0x28, u'\u00E9', NONE), "\x82"},
        {"a shade block in code page 437", down(0, 0, u'\u2591', NONE), "\xB0"},
        {"the euro has no code page 437 byte", down('E', 0x12, u'\u20AC', ALTGR), ""},
        {"half of a surrogate pair", down(0, 0, char16_t(0xD83D), NONE), ""},
        {"DEL as a character", down(0, 0, 0x7F, NONE), ""},
        {"AltGr with a character types it", down('Q', 0x10, u'@', ALTGR), "@"},
        {"F1", down(VK_CODE_F1, 0x3B, 0, NONE), key(KEY_F1)},
        {"F2", down(VK_CODE_F1 + 1, 0x3C, 0, NONE), key(KEY_F2)},
        {"F3", down(VK_CODE_F1 + 2, 0x3D, 0, NONE), key(KEY_F3)},
        {"Shift+F3", down(VK_CODE_F1 + 2, 0x3D, 0, SHIFT), key(KEY_SHIFT_F3)},
        {"F7", down(VK_CODE_F1 + 6, 0x41, 0, NONE), key(KEY_F7)},
        {"Alt+F4", down(VK_CODE_F1 + 3, 0x3E, 0, LALT), key(KEY_ALT_F4)},
        {"Ctrl+F1", down(VK_CODE_F1, 0x3B, 0, LCTRL), extendedKey(94)},
        {"F12", down(VK_CODE_F12, 0x58, 0, NONE), extendedKey(134)},
        {"Home", down(VK_CODE_HOME, 0x47, 0, ENHANCED), key(KEY_HOME)},
        {"Up", down(VK_CODE_UP, 0x48, 0, ENHANCED), key(KEY_UP)},
        {"Up on the keypad", down(VK_CODE_UP, 0x48, 0, NONE), key(KEY_UP)},
        {"Shift+Up is Up", down(VK_CODE_UP, 0x48, 0, ENHANCED | SHIFT), key(KEY_UP)},
        {"PgUp", down(VK_CODE_PRIOR, 0x49, 0, ENHANCED), key(KEY_PAGE_UP)},
        {"Left", down(VK_CODE_LEFT, 0x4B, 0, ENHANCED), key(KEY_LEFT)},
        {"Right", down(VK_CODE_RIGHT, 0x4D, 0, ENHANCED), key(KEY_RIGHT)},
        {"End", down(VK_CODE_END, 0x4F, 0, ENHANCED), key(KEY_END)},
        {"Down", down(VK_CODE_DOWN, 0x50, 0, ENHANCED), key(KEY_DOWN)},
        {"PgDn", down(VK_CODE_NEXT, 0x51, 0, ENHANCED), key(KEY_PAGE_DOWN)},
        {"Del", down(VK_CODE_DELETE, 0x53, 0, ENHANCED), key(KEY_DELETE)},
        {"Ctrl+Left", down(VK_CODE_LEFT, 0x4B, 0, ENHANCED | LCTRL), key(KEY_CTRL_LEFT)},
        {"Ctrl+Right", down(VK_CODE_RIGHT, 0x4D, 0, ENHANCED | RCTRL), key(KEY_CTRL_RIGHT)},
        {"Ctrl+End", down(VK_CODE_END, 0x4F, 0, ENHANCED | LCTRL), key(KEY_CTRL_END)},
        {"Ctrl+PgDn", down(VK_CODE_NEXT, 0x51, 0, ENHANCED | LCTRL), key(KEY_CTRL_PAGE_DOWN)},
        {"Ctrl+Home", down(VK_CODE_HOME, 0x47, 0, ENHANCED | LCTRL), key(KEY_CTRL_HOME)},
        {"Ctrl+PgUp", down(VK_CODE_PRIOR, 0x49, 0, ENHANCED | LCTRL), key(KEY_CTRL_PAGE_UP)},
        {"Alt+Up", down(VK_CODE_UP, 0x48, 0, ENHANCED | LALT), extendedKey(152)},
        {"Alt+Down", down(VK_CODE_DOWN, 0x50, 0, ENHANCED | LALT), extendedKey(160)},
        {"Alt+PgDn", down(VK_CODE_NEXT, 0x51, 0, ENHANCED | LALT), extendedKey(161)},
        {"Ctrl+Tab", down(VK_CODE_TAB, 0x0F, 0, LCTRL), extendedKey(148)},
        {"the keypad's 5 without Num Lock has no Alt form", down(VK_CODE_CLEAR, 0x4C, 0, LALT), ""},
        {"Alt+X", down('X', 0x2D, u'x', LALT), key(KEY_ALT_X)},
        {"Alt+W", down('W', 0x11, u'w', LALT), key(KEY_ALT_W)},
        {"Alt+I", down('I', 0x17, u'i', LALT), key(KEY_ALT_I)},
        {"Alt+S with the right Alt", down('S', 0x1F, u's', CONSOLE_RIGHT_ALT), key(KEY_ALT_S)},
        // On AZERTY the key marked W sits where QWERTY has Z.
        {"Alt and the key marked W, wherever it is", down('W', 0x2C, u'w', LALT), key(KEY_ALT_W)},
        {"Ctrl+Alt+X without a character is Alt+X", down('X', 0x2D, 0, LALT | LCTRL), key(KEY_ALT_X)},
        {"Alt+1", down('1', 0x02, u'1', LALT), extendedKey(120)},
        {"Alt+0", down('0', 0x0B, u'0', LALT), extendedKey(129)},
        {"Alt+Enter", down(VK_CODE_RETURN, 0x1C, u'\r', LALT), extendedKey(28)},
        {"Alt with a comma, by its scan code", down(0xBC, 0x33, u',', LALT), extendedKey(0x33)},
        {"Shift alone", down(VK_CODE_SHIFT, 0x2A, 0, SHIFT), ""},
        {"Ctrl alone", down(VK_CODE_CONTROL, 0x1D, 0, LCTRL), ""},
        {"Alt alone", down(VK_CODE_MENU, 0x38, 0, LALT), ""},
        {"Caps Lock", down(0x14, 0x3A, 0, NONE), ""},
        {"the left Windows key", down(0x5B, 0x5B, 0, ENHANCED), ""},
        {"a release", {false, 'A', 0x1E, u'a', NONE}, ""},
        {"the release of F1", {false, VK_CODE_F1, 0x3B, 0, NONE}, ""},
        // Alt and keypad digits: the character comes with Alt's release,
        // and the digits on their way give no key of their own, with Num
        // Lock on or off (the PC has no Alt form of a keypad digit).
        {"a character typed as Alt+0233", {false, VK_CODE_MENU, 0x38, u'\u00E9', NONE}, "\x82"},
        {"Alt and the keypad's 0", down(0x60, 0x52, 0, LALT | NUM_LOCK), ""},
        {"Alt and the keypad's 2", down(0x62, 0x50, 0, LALT | NUM_LOCK), ""},
        {"Alt and the keypad's 3", down(0x63, 0x51, 0, LALT | NUM_LOCK), ""},
        {"Alt and the keypad's 8", down(0x68, 0x48, 0, LALT | NUM_LOCK), ""},
        {"Alt and the keypad's point", down(0x6E, 0x53, 0, LALT | NUM_LOCK), ""},
        {"Alt and the keypad's 2 without Num Lock", down(VK_CODE_DOWN, 0x50, 0, LALT), ""},
        {"Alt and the keypad's 9 without Num Lock", down(VK_CODE_PRIOR, 0x49, 0, LALT), ""},
        {"Alt and the keypad's 0 without Num Lock", down(VK_CODE_INSERT, 0x52, 0, LALT), ""},
        {"Alt and the keypad's point without Num Lock", down(VK_CODE_DELETE, 0x53, 0, LALT), ""},
        {"Alt+Del, the key beside the keypad", down(VK_CODE_DELETE, 0x53, 0, ENHANCED | LALT), extendedKey(163)},
        {"Alt+Home, the key beside the keypad", down(VK_CODE_HOME, 0x47, 0, ENHANCED | LALT), extendedKey(151)},
        {"Alt+Ins, the key beside the keypad", down(VK_CODE_INSERT, 0x52, 0, ENHANCED | LALT), extendedKey(162)},
        {"Alt and the keypad's minus", down(0x6D, 0x4A, u'-', LALT | NUM_LOCK), extendedKey(74)},
        {"Alt and the keypad's star", down(0x6A, 0x37, u'*', LALT | NUM_LOCK), extendedKey(55)},
        {"Alt and the keypad's slash", down(0x6F, 0x35, u'/', ENHANCED | LALT | NUM_LOCK), extendedKey(164)},
        {"Alt and the keypad's Enter", down(VK_CODE_RETURN, 0x1C, u'\r', ENHANCED | LALT), extendedKey(166)},
        {"Alt and the slash key", down(0xBF, 0x35, u'/', LALT), extendedKey(53)},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, each
    // by its text.
    for (const KeyCase& c : cases) EXPECT_EQ(translateConsoleKey(c.record), c.expected) << c.what;
}

// Unlike the key table, this is one continuous sequence: each reading is made from the one before
// it and the next record, so the order of the steps is part of the test.
TEST(ConsoleMouse, ReadingsFollowTheRecords) {
    // The expected reading is the full state after the step, not the change it makes. Its members
    // stand in the order column, row, wheel, buttons.
    struct Step {
        const char* what;
        ConsoleMouseRecord record;
        MouseReading expected;
    };
    // Puts a signed wheel delta into the upper 16 bits of the button word, where the console
    // reports it. The value becomes unsigned before the shift, so no negative number is shifted:
    // 120 gives 0x00780000 and -120 gives 0xFF880000. The lower half stays zero, which means no
    // button is held.
    auto wheel = [](int delta) { return std::uint32_t(std::uint16_t(std::int16_t(delta))) << 16; };
    // The button values add up: left is 1, right 2 and middle 4, so left and right together read
    // 3. The wheel member is a running count of notches, here 0, 1, 3, 2, 1: +120 adds one, +240
    // two, -120 takes one away, and -30 still takes away a whole one. A wheel step put in the
    // middle shifts the count expected of all later steps.
    const Step steps[] = {
        {"a move", {10, 5, 0, CONSOLE_MOUSE_MOVED}, {10, 5, 0, 0}},
        {"the left button", {10, 5, CONSOLE_LEFT_BUTTON, 0}, {10, 5, 0, 1}},
        {"a drag with the left held", {12, 7, CONSOLE_LEFT_BUTTON, CONSOLE_MOUSE_MOVED}, {12, 7, 0, 1}},
        {"the right added", {12, 7, CONSOLE_LEFT_BUTTON | CONSOLE_RIGHT_BUTTON, 0}, {12, 7, 0, 3}},
        {"all released", {12, 7, 0, 0}, {12, 7, 0, 0}},
        {"the middle button", {0, 49, CONSOLE_MIDDLE_BUTTON, 0}, {0, 49, 0, 4}},
        {"a double click holds the button", {0, 49, CONSOLE_MIDDLE_BUTTON, CONSOLE_DOUBLE_CLICK}, {0, 49, 0, 4}},
        {"a notch away", {3, 3, wheel(120), CONSOLE_MOUSE_WHEELED}, {3, 3, 1, 0}},
        {"two notches away", {3, 3, wheel(240), CONSOLE_MOUSE_WHEELED}, {3, 3, 3, 0}},
        {"a notch toward", {3, 3, wheel(-120), CONSOLE_MOUSE_WHEELED}, {3, 3, 2, 0}},
        {"part of a notch counts one", {3, 3, wheel(-30), CONSOLE_MOUSE_WHEELED}, {3, 3, 1, 0}},
        {"the sideways wheel leaves the count", {3, 3, wheel(120), CONSOLE_MOUSE_HWHEELED}, {3, 3, 1, 0}},
    };
    // Starts from all zeros, which the first wheel count of 1 relies on, and lives outside the
    // loop so that the count lasts from step to step.
    MouseReading reading{};
    for (const Step& step : steps) {
        // The actual result is fed back, not the expected one, so a wrong wheel count in one step
        // can make later steps fail too. Look at the first failure first.
        reading = nextMouseReading(reading, step.record);
        // Comparing member by member makes a failure show which part of the reading is wrong, and
        // the other parts are still checked.
        EXPECT_EQ(reading.column, step.expected.column) << step.what;
        EXPECT_EQ(reading.row, step.expected.row) << step.what;
        EXPECT_EQ(reading.wheel, step.expected.wheel) << step.what;
        EXPECT_EQ(reading.buttons, step.expected.buttons) << step.what;
    }
}

}  // namespace
