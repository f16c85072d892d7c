// Every key string the program acts on, by name.  A key read from the
// console is one byte (Enter, Esc, Tab, Backspace, Ctrl with a letter, a
// printable character) or two: 255 and the key's PC scan code, for the
// function, cursor and Alt keys.  Above the console layer keys are only
// ever compared by these names; the decoder checks at compile time that the
// scan codes here are the ones it produces.
#pragma once

#include <string>
#include <string_view>

inline constexpr char EXTENDED_KEY_PREFIX = char(0xFF);

// The key string of an extended key: 255 followed by its scan code.
inline std::string extendedKey(int scanCode) { return std::string{EXTENDED_KEY_PREFIX, char(scanCode)}; }

// True when `key` is the extended key with `scanCode`.
constexpr bool isExtendedKey(std::string_view key, int scanCode) {
    return key.size() == 2 && key[0] == EXTENDED_KEY_PREFIX && static_cast<unsigned char>(key[1]) == scanCode;
}

// The scan codes behind the two-byte keys.
inline constexpr int SCAN_ALT_BACKSPACE = 14;
inline constexpr int SCAN_SHIFT_TAB = 15;
inline constexpr int SCAN_ALT_W = 17;
inline constexpr int SCAN_ALT_I = 23;
inline constexpr int SCAN_ALT_S = 31;
inline constexpr int SCAN_ALT_X = 45;
inline constexpr int SCAN_F1 = 59;
inline constexpr int SCAN_F2 = 60;
inline constexpr int SCAN_F3 = 61;
inline constexpr int SCAN_F7 = 65;
inline constexpr int SCAN_HOME = 71;
inline constexpr int SCAN_UP = 72;
inline constexpr int SCAN_PAGE_UP = 73;
inline constexpr int SCAN_LEFT = 75;
inline constexpr int SCAN_RIGHT = 77;
inline constexpr int SCAN_END = 79;
inline constexpr int SCAN_DOWN = 80;
inline constexpr int SCAN_PAGE_DOWN = 81;
inline constexpr int SCAN_DELETE = 83;
inline constexpr int SCAN_SHIFT_F3 = 86;
inline constexpr int SCAN_SHIFT_F7 = 90;
inline constexpr int SCAN_ALT_F4 = 107;
inline constexpr int SCAN_CTRL_LEFT = 115;
inline constexpr int SCAN_CTRL_RIGHT = 116;
inline constexpr int SCAN_CTRL_END = 117;
inline constexpr int SCAN_CTRL_PAGE_DOWN = 118;
inline constexpr int SCAN_CTRL_HOME = 119;
inline constexpr int SCAN_CTRL_PAGE_UP = 132;

namespace key_bytes {
// The two bytes of each extended key, kept in static storage so that a
// name can be a constexpr string_view.
template <int SCAN>
inline constexpr char EXTENDED[2] = {EXTENDED_KEY_PREFIX, char(SCAN)};
}  // namespace key_bytes

template <int SCAN>
inline constexpr std::string_view EXTENDED_KEY{key_bytes::EXTENDED<SCAN>, 2};

// One-byte keys.
inline constexpr std::string_view KEY_CTRL_A = "\x01";
inline constexpr std::string_view KEY_CTRL_C = "\x03";
inline constexpr std::string_view KEY_CTRL_E = "\x05";
inline constexpr std::string_view KEY_CTRL_F = "\x06";
inline constexpr std::string_view KEY_CTRL_G = "\x07";
inline constexpr std::string_view KEY_BACKSPACE = "\x08";
inline constexpr std::string_view KEY_TAB = "\t";
inline constexpr std::string_view KEY_CTRL_K = "\x0b";
inline constexpr std::string_view KEY_CTRL_L = "\x0c";
inline constexpr std::string_view KEY_ENTER = "\r";
inline constexpr std::string_view KEY_CTRL_R = "\x12";
inline constexpr std::string_view KEY_CTRL_S = "\x13";
inline constexpr std::string_view KEY_CTRL_U = "\x15";
inline constexpr std::string_view KEY_CTRL_W = "\x17";
inline constexpr std::string_view KEY_CTRL_X = "\x18";
inline constexpr std::string_view KEY_ESC = "\x1b";

// Alt with a letter as some consoles deliver it: the small letter + 128.
inline constexpr std::string_view KEY_ALT_I_HIGH = "\xe9";
inline constexpr std::string_view KEY_ALT_S_HIGH = "\xf3";
inline constexpr std::string_view KEY_ALT_W_HIGH = "\xf7";
inline constexpr std::string_view KEY_ALT_X_HIGH = "\xf8";

// Two-byte keys.
inline constexpr std::string_view KEY_ALT_BACKSPACE = EXTENDED_KEY<SCAN_ALT_BACKSPACE>;
inline constexpr std::string_view KEY_SHIFT_TAB = EXTENDED_KEY<SCAN_SHIFT_TAB>;
inline constexpr std::string_view KEY_ALT_W = EXTENDED_KEY<SCAN_ALT_W>;
inline constexpr std::string_view KEY_ALT_I = EXTENDED_KEY<SCAN_ALT_I>;
inline constexpr std::string_view KEY_ALT_S = EXTENDED_KEY<SCAN_ALT_S>;
inline constexpr std::string_view KEY_ALT_X = EXTENDED_KEY<SCAN_ALT_X>;
inline constexpr std::string_view KEY_F1 = EXTENDED_KEY<SCAN_F1>;
inline constexpr std::string_view KEY_F2 = EXTENDED_KEY<SCAN_F2>;
inline constexpr std::string_view KEY_F3 = EXTENDED_KEY<SCAN_F3>;
inline constexpr std::string_view KEY_F7 = EXTENDED_KEY<SCAN_F7>;
inline constexpr std::string_view KEY_HOME = EXTENDED_KEY<SCAN_HOME>;
inline constexpr std::string_view KEY_UP = EXTENDED_KEY<SCAN_UP>;
inline constexpr std::string_view KEY_PAGE_UP = EXTENDED_KEY<SCAN_PAGE_UP>;
inline constexpr std::string_view KEY_LEFT = EXTENDED_KEY<SCAN_LEFT>;
inline constexpr std::string_view KEY_RIGHT = EXTENDED_KEY<SCAN_RIGHT>;
inline constexpr std::string_view KEY_END = EXTENDED_KEY<SCAN_END>;
inline constexpr std::string_view KEY_DOWN = EXTENDED_KEY<SCAN_DOWN>;
inline constexpr std::string_view KEY_PAGE_DOWN = EXTENDED_KEY<SCAN_PAGE_DOWN>;
inline constexpr std::string_view KEY_DELETE = EXTENDED_KEY<SCAN_DELETE>;
inline constexpr std::string_view KEY_SHIFT_F3 = EXTENDED_KEY<SCAN_SHIFT_F3>;
inline constexpr std::string_view KEY_SHIFT_F7 = EXTENDED_KEY<SCAN_SHIFT_F7>;
inline constexpr std::string_view KEY_ALT_F4 = EXTENDED_KEY<SCAN_ALT_F4>;
inline constexpr std::string_view KEY_CTRL_LEFT = EXTENDED_KEY<SCAN_CTRL_LEFT>;
inline constexpr std::string_view KEY_CTRL_RIGHT = EXTENDED_KEY<SCAN_CTRL_RIGHT>;
inline constexpr std::string_view KEY_CTRL_END = EXTENDED_KEY<SCAN_CTRL_END>;
inline constexpr std::string_view KEY_CTRL_PAGE_DOWN = EXTENDED_KEY<SCAN_CTRL_PAGE_DOWN>;
inline constexpr std::string_view KEY_CTRL_HOME = EXTENDED_KEY<SCAN_CTRL_HOME>;
inline constexpr std::string_view KEY_CTRL_PAGE_UP = EXTENDED_KEY<SCAN_CTRL_PAGE_UP>;
