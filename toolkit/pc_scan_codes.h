// The PC keyboard's extended scan codes: the one table both console layers
// (the terminal's key decoder and the Windows console's key records) turn
// keys into.  A key string of a function, cursor or Alt key is 255 and one
// of these codes; the names above the console layer (keys.h) are checked
// against this table at compile time.
#pragma once

#include "toolkit/keys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The function and cursor keys, and the two keys whose plain form is one
// byte (Tab, Backspace) but whose other forms are extended.
enum class PcKey : std::uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    HOME,
    UP,
    PAGE_UP,
    LEFT,
    CENTER,  // the keypad's 5 without Num Lock
    RIGHT,
    END,
    DOWN,
    PAGE_DOWN,
    INSERT,
    DELETE,
    TAB,
    BACKSPACE,
    COUNT
};

// The scan codes of a key alone, with Shift, with Ctrl, with Alt; 0 where
// the PC gives the key no extended code in that form.  Where the PC has no
// Shift form of a key, Shift gives the key's plain code.
struct PcScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<PcScanCodes, std::size_t(PcKey::COUNT)> PC_SCAN_CODES = {{
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 71, 119, 151},    // Home
    {72, 72, 141, 152},    // Up
    {73, 73, 132, 153},    // PgUp
    {75, 75, 115, 155},    // Left
    {76, 76, 143, 0},      // keypad 5
    {77, 77, 116, 157},    // Right
    {79, 79, 117, 159},    // End
    {80, 80, 145, 160},    // Down
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {0, 15, 148, 165},     // Tab: plain is the byte 9
    {0, 0, 0, 14},         // Backspace: plain is the byte 8
}};

constexpr const PcScanCodes& pcScanCodes(PcKey key) { return PC_SCAN_CODES[std::size_t(key)]; }

// Alt with a key of the main block, by the ASCII character the key types
// (a capital letter as its small one): the scan code of the key, 0 for none.
constexpr std::array<std::uint8_t, 128> makePcAltScanCodes() {
    std::array<std::uint8_t, 128> codes{};
    struct Row {
        std::string_view keys;
        int first;  // the scan code of the row's first key
    };
    constexpr Row KEYBOARD_ROWS[] = {
        {"qwertyuiop[]", 16}, {"asdfghjkl;'`", 30}, {"\\zxcvbnm,./", 43}, {"1234567890-=", 120}};
    for (const Row& row : KEYBOARD_ROWS)
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            const char key = row.keys[i];
            const auto code = std::uint8_t(row.first + int(i));
            codes[std::size_t(key)] = code;
            if (key >= 'a' && key <= 'z') codes[std::size_t(key - 'a' + 'A')] = code;
        }
    codes[std::size_t('\r')] = 28;  // Alt+Enter
    codes[0x7F] = 14;               // Alt+Backspace, as DEL or as BS
    codes[std::size_t('\b')] = 14;
    return codes;
}
inline constexpr std::array<std::uint8_t, 128> PC_ALT_SCAN_CODES = makePcAltScanCodes();

// Alt forms outside the main block's characters.
inline constexpr int PC_ALT_ESCAPE = 1;
inline constexpr int PC_ALT_KEYPAD_SLASH = 164;  // the keypad's keys where they differ from the main block's
inline constexpr int PC_ALT_KEYPAD_ENTER = 166;

// The names every table above the console layer uses are codes of this table.
static_assert(pcScanCodes(PcKey::TAB).shift == SCAN_SHIFT_TAB);
static_assert(pcScanCodes(PcKey::F1).plain == SCAN_F1 && pcScanCodes(PcKey::F2).plain == SCAN_F2);
static_assert(pcScanCodes(PcKey::F3).plain == SCAN_F3 && pcScanCodes(PcKey::F3).shift == SCAN_SHIFT_F3);
static_assert(pcScanCodes(PcKey::F4).alt == SCAN_ALT_F4 && pcScanCodes(PcKey::F7).plain == SCAN_F7);
static_assert(pcScanCodes(PcKey::F7).shift == SCAN_SHIFT_F7);
static_assert(pcScanCodes(PcKey::HOME).plain == SCAN_HOME && pcScanCodes(PcKey::HOME).ctrl == SCAN_CTRL_HOME);
static_assert(pcScanCodes(PcKey::END).plain == SCAN_END && pcScanCodes(PcKey::END).ctrl == SCAN_CTRL_END);
static_assert(pcScanCodes(PcKey::UP).plain == SCAN_UP && pcScanCodes(PcKey::DOWN).plain == SCAN_DOWN);
static_assert(pcScanCodes(PcKey::LEFT).plain == SCAN_LEFT && pcScanCodes(PcKey::LEFT).ctrl == SCAN_CTRL_LEFT);
static_assert(pcScanCodes(PcKey::RIGHT).plain == SCAN_RIGHT && pcScanCodes(PcKey::RIGHT).ctrl == SCAN_CTRL_RIGHT);
static_assert(pcScanCodes(PcKey::PAGE_UP).plain == SCAN_PAGE_UP &&
              pcScanCodes(PcKey::PAGE_UP).ctrl == SCAN_CTRL_PAGE_UP);
static_assert(pcScanCodes(PcKey::PAGE_DOWN).plain == SCAN_PAGE_DOWN &&
              pcScanCodes(PcKey::PAGE_DOWN).ctrl == SCAN_CTRL_PAGE_DOWN);
static_assert(pcScanCodes(PcKey::DELETE).plain == SCAN_DELETE);
static_assert(pcScanCodes(PcKey::BACKSPACE).alt == SCAN_ALT_BACKSPACE && PC_ALT_SCAN_CODES[0x7F] == SCAN_ALT_BACKSPACE);
static_assert(PC_ALT_SCAN_CODES['i'] == SCAN_ALT_I && PC_ALT_SCAN_CODES['s'] == SCAN_ALT_S);
static_assert(PC_ALT_SCAN_CODES['W'] == SCAN_ALT_W && PC_ALT_SCAN_CODES['x'] == SCAN_ALT_X);
