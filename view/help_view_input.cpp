#include "view/help_view_input.h"

#include "toolkit/module_state.h"
#include "view/help_view.h"
#include "view/help_view_keys.h"
#include "view/link_follow.h"

namespace {

double lastRepeatTime = 0.0;  // seconds on screenClock()
const int repeatReset = registerStateReset([] { lastRepeatTime = 0.0; });

// Moves held outside the view and held scroll-bar arrows are limited to one
// every REPEAT_INTERVAL; a move that comes too soon is dropped.
bool repeatAllowed() {
    const double now = screenClock();
    if (now - lastRepeatTime <= REPEAT_INTERVAL) return false;
    lastRepeatTime = now;
    return true;
}

// Press, release, drag and hold: the cursor goes to the cell under the
// pointer, and a press and release on the same cell follow the link there.
void applyMouse(HelpView* view, const WindowMessage& message) {
    if (!containsPoint(view, message.x, message.y) && !repeatAllowed()) return;
    const int column = message.x - view->x + view->leftColumn;
    const int line = message.y - view->y + view->topLine;
    moveCursorTo(view, column, line);
    if (message.code == MSG_MOUSE_DOWN) {
        view->pressColumn = column;
        view->pressLine = line;
    } else if (message.code == MSG_MOUSE_UP && column == view->pressColumn && line == view->pressLine) {
        followLinkAtCursor(view);
    }
}

}  // namespace

int helpViewHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto* view = static_cast<HelpView*>(window);
    switch (message->code) {
    case MSG_DRAW: drawHelpView(view); break;
    case MSG_CURSOR: placeCursor(view); break;
    case MSG_KEY:
        if (getCaptureWindow() == window && message->key != nullptr) return handleViewKey(view, message->key);
        break;
    case MSG_WHEEL: scrollViewTo(view, view->leftColumn, view->topLine + message->delta); break;
    case MSG_SCROLL_BY:
        if (repeatAllowed()) scrollViewTo(view, view->leftColumn, view->topLine + message->delta);
        break;
    case MSG_SCROLL_TO: scrollViewTo(view, view->leftColumn, message->delta); break;
    case MSG_MOUSE_DOWN:
    case MSG_MOUSE_UP:
    case MSG_MOUSE_DRAG:
    case MSG_MOUSE_HOLD: applyMouse(view, *message); break;
    default: break;
    }
    return 0;
}
