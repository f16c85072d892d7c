#include "toolkit/loop_pass.h"

#include "toolkit/screen.h"
#include "toolkit/window.h"

#include <string>

namespace {

// Without a mouse every value reads -1, which is no held button.
bool leftButtonHeld(const MouseSample& mouse) { return mouse.buttons > 0 && (mouse.buttons & LEFT_BUTTON); }

}  // namespace

bool runLoopPass(LoopState& state, const LoopSteps& steps) {
    const unsigned events = screenTakeEvents();
    if ((events & SCREEN_HANGUP) || screenHungUp()) return false;
    if (steps.events) steps.events(events);
    // Keys already typed are all applied before the windows are drawn once:
    // a burst costs one drawing, not one per key.  The first pass draws in
    // any case, so that a dialog shows even when its answer was typed ahead.
    if (steps.refresh && (!state.drawnOnce || !screenKeyWaiting())) steps.refresh();
    state.drawnOnce = true;

    MouseSample mouse;
    readMouse(&mouse.column, &mouse.row, &mouse.wheel, &mouse.buttons);
    routeMouse(mouse.column, mouse.row, mouse.wheel, mouse.buttons);
    const bool mouseChanged = !(mouse == state.lastMouse);
    state.lastMouse = mouse;

    const std::string key = readKey();
    if (!key.empty() && steps.key && !steps.key(key)) return false;
    if (screenHungUp()) return false;
    if (steps.afterInput && !steps.afterInput()) return false;

    // A pass that read something goes again at once, so a burst of keys or
    // mouse events is taken without a wait between them.
    if (key.empty() && !mouseChanged) {
        if (steps.refresh) steps.refresh();
        const double wait = leftButtonHeld(mouse) ? HELD_BUTTON_WAIT : steps.idleWait ? steps.idleWait() : -1.0;
        screenWait(wait);
    }
    return true;
}
