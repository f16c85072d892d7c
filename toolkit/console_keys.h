// Windows console input records as the screen layer's key strings and mouse
// readings.  Pure functions of the record's fields, built on every platform
// so that the tables of what each key gives are tested on Linux as well as
// under Wine.  The numbers are the console's own: virtual-key codes,
// control-key state bits, button and event-flag bits.
#pragma once

#include "toolkit/console_device.h"

#include <cstdint>
#include <string>

// Bits of a record's control-key state.
inline constexpr std::uint32_t CONSOLE_RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t CONSOLE_LEFT_ALT = 0x0002;
inline constexpr std::uint32_t CONSOLE_RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t CONSOLE_LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t CONSOLE_SHIFT = 0x0010;
inline constexpr std::uint32_t CONSOLE_NUM_LOCK = 0x0020;
inline constexpr std::uint32_t CONSOLE_CAPS_LOCK = 0x0080;
inline constexpr std::uint32_t CONSOLE_ENHANCED_KEY = 0x0100;

// Virtual-key codes the translation names.
inline constexpr unsigned VK_CODE_BACK = 0x08;
inline constexpr unsigned VK_CODE_TAB = 0x09;
inline constexpr unsigned VK_CODE_CLEAR = 0x0C;
inline constexpr unsigned VK_CODE_RETURN = 0x0D;
inline constexpr unsigned VK_CODE_SHIFT = 0x10;
inline constexpr unsigned VK_CODE_CONTROL = 0x11;
inline constexpr unsigned VK_CODE_MENU = 0x12;  // Alt
inline constexpr unsigned VK_CODE_ESCAPE = 0x1B;
inline constexpr unsigned VK_CODE_PRIOR = 0x21;  // PgUp
inline constexpr unsigned VK_CODE_NEXT = 0x22;   // PgDn
inline constexpr unsigned VK_CODE_END = 0x23;
inline constexpr unsigned VK_CODE_HOME = 0x24;
inline constexpr unsigned VK_CODE_LEFT = 0x25;
inline constexpr unsigned VK_CODE_UP = 0x26;
inline constexpr unsigned VK_CODE_RIGHT = 0x27;
inline constexpr unsigned VK_CODE_DOWN = 0x28;
inline constexpr unsigned VK_CODE_INSERT = 0x2D;
inline constexpr unsigned VK_CODE_DELETE = 0x2E;
inline constexpr unsigned VK_CODE_F1 = 0x70;
inline constexpr unsigned VK_CODE_F12 = 0x7B;

// One key record: key down or up, the virtual-key code, the scan code, the
// UTF-16 character it typed (0 for none) and the control-key state.
struct ConsoleKeyRecord {
    bool keyDown = true;
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    char16_t character = 0;
    std::uint32_t controlState = 0;
};

// The key string of one record, "" for a record that is no key press of its
// own (a release, a lone Shift, Ctrl, Alt or lock key, a character without
// a code page 437 form).  Function, cursor and Alt keys give 255 and the
// PC's extended scan code of the key with its Shift, Ctrl or Alt form.
std::string translateConsoleKey(const ConsoleKeyRecord& record);

// Bits of a mouse record's button state and event flags.
inline constexpr std::uint32_t CONSOLE_LEFT_BUTTON = 0x0001;
inline constexpr std::uint32_t CONSOLE_RIGHT_BUTTON = 0x0002;
inline constexpr std::uint32_t CONSOLE_MIDDLE_BUTTON = 0x0004;
inline constexpr std::uint32_t CONSOLE_MOUSE_MOVED = 0x0001;
inline constexpr std::uint32_t CONSOLE_DOUBLE_CLICK = 0x0002;
inline constexpr std::uint32_t CONSOLE_MOUSE_WHEELED = 0x0004;
inline constexpr std::uint32_t CONSOLE_MOUSE_HWHEELED = 0x0008;
// One notch of the wheel in the signed high word of a wheel record's
// button state.
inline constexpr int CONSOLE_WHEEL_DELTA = 120;

// One mouse record: the cell under the pointer, counted from the top-left
// corner of the viewer's screen, the button state and the event flags.
struct ConsoleMouseRecord {
    int column = 0;
    int row = 0;
    std::uint32_t buttonState = 0;
    std::uint32_t eventFlags = 0;
};

// The reading after `record`, given the one before it: the pointer's cell,
// the buttons held (bit 0 left, 1 right, 2 middle) and the running wheel
// count, one more per notch turned away from the user.
MouseReading nextMouseReading(const MouseReading& before, const ConsoleMouseRecord& record);
