// Windows and messages: every thing on the screen is a Window record with
// one handler function; containers point to their children, a stack holds
// the top-level windows, and one mouse reading per loop pass becomes at
// most one mouse message.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t WF_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WF_CURSOR = 0x20000000;
inline constexpr std::uint32_t WF_REDRAW = 0x40000000;
// On a top-level window: a press held on the window beneath when this one
// opened goes on acting there (the find bar, a strip beside the page that
// is read on).  Without it, such a press acts on nothing while this window
// is on top.
inline constexpr std::uint32_t WF_PASS_CAPTURE = 0x80000000;

enum MessageCode : std::int32_t {
    MSG_DRAW = 1,
    MSG_KEY = 2,
    MSG_MOUSE_DOWN = 3,
    MSG_MOUSE_UP = 4,
    MSG_MOUSE_DRAG = 5,
    MSG_MOUSE_MOVE = 6,
    MSG_MOUSE_HOLD = 7,
    MSG_WHEEL = 8,
    MSG_SCROLL_BY = 9,
    MSG_SCROLL_TO = 10,
    MSG_CLOSE = 11,
    MSG_CURSOR = 12,
    MSG_COMMAND = 13,
    // The window is losing the mouse capture without a release (its
    // top-level window is being removed): it drops any press it holds.
    MSG_CAPTURE_LOST = 14,
};

// Mouse button bits of a reading and of a message's `buttons`.
inline constexpr int LEFT_BUTTON = 1;

inline constexpr int MAX_CHILDREN = 16;
inline constexpr int MAX_TOP_LEVEL = 16;

struct WindowMessage {
    std::int32_t code = 0;
    std::int32_t x = 0;         // mouse column; the button's tag for MSG_COMMAND
    std::int32_t y = 0;         // mouse row
    std::int32_t delta = 0;     // wheel notches, or the scroll step or position
    std::int32_t buttons = 0;   // bit 0 left, bit 1 right, bit 2 middle
    const char* key = nullptr;  // MSG_KEY: the key string, zero-terminated
};

struct Window;
using WindowHandler = int (*)(Window* window, const WindowMessage* message);

// The header every window record begins with.  A control is a struct derived
// from Window that adds its own fields; its handler casts the header back.
struct Window {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t foreColor = 0;
    std::int32_t backColor = 0;
    std::uint32_t flags = 0;
    std::int32_t tag = 0;
    Window* parent = nullptr;
    WindowHandler handler = nullptr;
};

// A window that holds others: the desktop and each dialog's frame.  It does
// not own its children.
struct ContainerWindow : Window {
    std::int32_t childCount = 0;
    Window* children[MAX_CHILDREN] = {};
};

void initWindow(Window* parent, Window* window, int x, int y, int width, int height, int foreColor, int backColor,
                std::uint32_t flags, int tag);
void addChild(ContainerWindow* container, Window* child);
int containsPoint(const Window* window, int x, int y);

void pushTopLevel(ContainerWindow* window);
void removeTopLevel(ContainerWindow* window);
int topLevelCount();
ContainerWindow* topLevelAt(int index);  // 0 is the bottom

void repaintChildren(ContainerWindow* container, int force);
Window* hitTest(int x, int y);
int routeMouse(int x, int y, int wheel, int buttons);
int sendMessage(Window* window, int code, int x, int y, int delta, int buttons, const char* key);

Window* getCaptureWindow();
Window* getFocusWindow();
Window* setFocusWindow(Window* window);

// Puts the stack, the capture, the focus and the mouse states back to their
// start values (program start; each test).
void resetWindowSystem();
