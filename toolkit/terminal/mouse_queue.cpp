/*
 * Folds each mouse event into one running state and queues a copy, which take() hands out oldest
 * first.
 */
#include "toolkit/terminal/mouse_queue.h"

void MouseQueue::apply(const MouseEvent& event) {
    state.column = event.column;
    state.row = event.row;
    switch (event.action) {
    case MouseAction::PRESS: state.buttons |= event.buttons; break;
    // An X10 release carries 7 and so clears all three: 5 & ~7 is 0.
    case MouseAction::RELEASE: state.buttons &= ~event.buttons; break;
    case MouseAction::WHEEL_AWAY: ++state.wheel; break;
    case MouseAction::WHEEL_TOWARD: --state.wheel; break;
    case MouseAction::MOVE: break;
    }
    // Dropped readings lose no wheel steps, as later ones hold the running count.
    if (queue.size() == MAX_QUEUED) queue.pop_front();
    queue.push_back(state);
}

MouseReading MouseQueue::take() {
    if (!queue.empty()) {
        last = queue.front();
        queue.pop_front();
    }
    return last;
}
