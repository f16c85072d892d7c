#include "toolkit/window.h"
#include "toolkit/module_state.h"

namespace {

struct MouseState {
    int x = 0;
    int y = 0;
    int buttons = 0;
    int wheel = 0;
};

ContainerWindow* topLevelStack[MAX_TOP_LEVEL] = {};
int topLevelDepth = 0;

MouseState previousMouse;
MouseState currentMouse;
Window* captureWindow = nullptr;
Window* focusWindow = nullptr;
// The window being sent the release that ends its press.  It keeps the
// capture while its handler runs, so that it can tell the release is its
// own; but its press is over, so a loop that the handler runs (the message
// box of a link clicked to a missing page) routes its readings afresh
// instead of handing the dialog's clicks to the window beneath it.
Window* releasingWindow = nullptr;

// Handlers read a message during the call and keep nothing of it, so each
// sender refills one record per message.
WindowMessage repaintMessage;
WindowMessage sentMessage;
WindowMessage mouseMessage;

int deliver(Window* target, const WindowMessage& message) {
    if (target == nullptr || target->handler == nullptr) return 0;
    return target->handler(target, &message);
}

bool belongsTo(const Window* window, const ContainerWindow* topLevel) {
    if (window == topLevel) return true;
    for (int i = 0; i < topLevel->childCount; ++i)
        if (topLevel->children[i] == window) return true;
    return false;
}

// Whether `window` takes the mouse: it belongs to the topmost top-level
// window, or to one beneath windows that let a held press through.
bool liveForInput(const Window* window) {
    for (int i = topLevelDepth - 1; i >= 0; --i) {
        if (belongsTo(window, topLevelStack[i])) return true;
        if (!(topLevelStack[i]->flags & WF_PASS_CAPTURE)) return false;
    }
    return false;
}

}  // namespace

void initWindow(Window* parent, Window* window, int x, int y, int width, int height, int foreColor, int backColor,
                std::uint32_t flags, int tag) {
    if (window == nullptr) return;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->foreColor = foreColor;
    window->backColor = backColor;
    window->flags = flags;
    window->tag = tag;
    window->parent = parent;
}

void addChild(ContainerWindow* container, Window* child) {
    if (container == nullptr || child == nullptr) return;
    // Beyond the last slot a child is dropped rather than written past the table.
    if (container->childCount >= MAX_CHILDREN) return;
    container->children[container->childCount++] = child;
}

int containsPoint(const Window* window, int x, int y) {
    if (window == nullptr) return 0;
    return window->x <= x && x < window->x + window->width && window->y <= y && y < window->y + window->height;
}

void pushTopLevel(ContainerWindow* window) {
    if (window == nullptr || topLevelDepth >= MAX_TOP_LEVEL) return;
    topLevelStack[topLevelDepth++] = window;
}

void removeTopLevel(ContainerWindow* window) {
    if (window == nullptr) return;
    for (int i = 0; i < topLevelDepth; ++i) {
        if (topLevelStack[i] != window) continue;
        for (int j = i; j + 1 < topLevelDepth; ++j) topLevelStack[j] = topLevelStack[j + 1];
        topLevelStack[--topLevelDepth] = nullptr;
        // A capture held by the removed window or one of its children would
        // name a window that is about to stop existing: it is told once, so
        // that it drops its press, and no message reaches it after that.
        if (captureWindow != nullptr && belongsTo(captureWindow, window)) {
            Window* losing = captureWindow;
            captureWindow = nullptr;
            sendMessage(losing, MSG_CAPTURE_LOST, 0, 0, 0, 0, nullptr);
        }
        return;
    }
}

int topLevelCount() { return topLevelDepth; }

ContainerWindow* topLevelAt(int index) {
    if (index < 0 || index >= topLevelDepth) return nullptr;
    return topLevelStack[index];
}

void repaintChildren(ContainerWindow* container, int force) {
    if (container == nullptr) return;
    for (int i = 0; i < container->childCount; ++i) {
        Window* child = container->children[i];
        if (child == nullptr) continue;
        if (force) child->flags |= WF_REDRAW;
        constexpr std::uint32_t DRAW_DUE = WF_REDRAW | WF_VISIBLE;
        if ((child->flags & DRAW_DUE) != DRAW_DUE || child->handler == nullptr) continue;
        repaintMessage = WindowMessage{};
        repaintMessage.code = MSG_DRAW;
        child->handler(child, &repaintMessage);
    }
}

Window* hitTest(int x, int y) {
    if (topLevelDepth == 0) return nullptr;
    ContainerWindow* top = topLevelStack[topLevelDepth - 1];
    if (!(top->flags & WF_VISIBLE) || !containsPoint(top, x, y)) return nullptr;
    for (int i = top->childCount - 1; i >= 0; --i) {
        Window* child = top->children[i];
        if (child != nullptr && (child->flags & WF_VISIBLE) && containsPoint(child, x, y)) return child;
    }
    return nullptr;
}

int routeMouse(int x, int y, int wheel, int buttons) {
    previousMouse = currentMouse;
    currentMouse = MouseState{x, y, buttons, wheel};

    const bool wasDown = previousMouse.buttons & LEFT_BUTTON;
    const bool isDown = currentMouse.buttons & LEFT_BUTTON;

    Window* capture = captureWindow != releasingWindow ? captureWindow : nullptr;
    // A press held while a key opened a dialog keeps its capture, but only
    // the topmost top-level window takes the mouse: until the dialog has
    // gone the readings reach nobody, and a release made meanwhile ends the
    // press without a release, so that the window beneath acts on nothing
    // the user did in the dialog.
    if (capture != nullptr && !liveForInput(capture)) {
        if (wasDown && !isDown) {
            captureWindow = nullptr;
            sendMessage(capture, MSG_CAPTURE_LOST, 0, 0, 0, 0, nullptr);
        }
        return 0;
    }
    Window* target = capture != nullptr ? capture : hitTest(x, y);
    if (target == nullptr) return 0;

    mouseMessage = WindowMessage{};
    mouseMessage.x = currentMouse.x;
    mouseMessage.y = currentMouse.y;
    mouseMessage.delta = previousMouse.wheel - currentMouse.wheel;
    mouseMessage.buttons = currentMouse.buttons;

    if (!wasDown && isDown) {
        captureWindow = target;
        mouseMessage.code = MSG_MOUSE_DOWN;
        return deliver(target, mouseMessage);
    }
    if (wasDown && !isDown) {
        mouseMessage.code = MSG_MOUSE_UP;
        Window* const outerRelease = releasingWindow;
        releasingWindow = target;
        const int result = deliver(target, mouseMessage);
        releasingWindow = outerRelease;
        captureWindow = nullptr;
        return result;
    }
    if (previousMouse.wheel != currentMouse.wheel) {
        mouseMessage.code = MSG_WHEEL;
        return deliver(target, mouseMessage);
    }
    if (previousMouse.x != currentMouse.x || previousMouse.y != currentMouse.y) {
        mouseMessage.code = target == capture ? MSG_MOUSE_DRAG : MSG_MOUSE_MOVE;
        return deliver(target, mouseMessage);
    }
    if (target == capture) {
        mouseMessage.code = MSG_MOUSE_HOLD;
        return deliver(target, mouseMessage);
    }
    return 0;
}

int sendMessage(Window* window, int code, int x, int y, int delta, int buttons, const char* key) {
    if (window == nullptr || window->handler == nullptr) return 0;
    sentMessage = WindowMessage{code, x, y, delta, buttons, key};
    return window->handler(window, &sentMessage);
}

Window* getCaptureWindow() { return captureWindow; }
Window* getFocusWindow() { return focusWindow; }

Window* setFocusWindow(Window* window) {
    Window* previous = focusWindow;
    focusWindow = window;
    return previous;
}

void resetWindowSystem() {
    for (auto& slot : topLevelStack) slot = nullptr;
    topLevelDepth = 0;
    previousMouse = MouseState{};
    currentMouse = MouseState{};
    captureWindow = nullptr;
    focusWindow = nullptr;
    releasingWindow = nullptr;
}

namespace {
const int windowStateReset = registerStateReset(resetWindowSystem);
}  // namespace
