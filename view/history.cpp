/*
 * Remembers view positions in one ring shared by its callers. Storing overwrites only the current
 * slot, so a position to return to has to be stored before a push or a step moves current away.
 */
#include "view/history.h"

#include "toolkit/module_state.h"
#include "view/help_view.h"

namespace {

// Lives from program start to program end.
HistoryRing ring;
const int historyStateReset = registerStateReset(resetHistory);

std::int32_t nextSlot(std::int32_t slot) { return (slot + 1) % HISTORY_SIZE; }
// HISTORY_SIZE is added first because % keeps a negative sign: slot 0 gives 255, not -1.
std::int32_t previousSlot(std::int32_t slot) { return (slot + HISTORY_SIZE - 1) % HISTORY_SIZE; }

}  // namespace

const HistoryRing& historyRing() { return ring; }

void resetHistory() {
    ring.oldest = 0;
    ring.current = 0;
    ring.newest = 0;
    ring.slots[0] = HistoryEntry{};
}

void storeViewPosition(HelpView* view) {
    if (view == nullptr) return;
    HistoryEntry& entry = ring.slots[std::size_t(ring.current)];
    entry.page = view->page;
    entry.leftColumn = view->leftColumn;
    entry.topLine = view->topLine;
    entry.cursorColumn = view->cursorColumn;
    entry.cursorLine = view->cursorLine;
    entry.viewWidth = view->width;
    entry.viewHeight = view->height;
}

void pushHistoryPosition(HelpView* view) {
    ring.newest = nextSlot(ring.current);
    // With oldest 0 and current 255, newest wraps to 0 and oldest moves on to 1.
    if (ring.newest == ring.oldest) ring.oldest = nextSlot(ring.oldest);
    ring.current = ring.newest;
    storeViewPosition(view);
}

int historySlotBack() { return ring.current == ring.oldest ? -1 : previousSlot(ring.current); }

int historySlotForward() { return ring.current == ring.newest ? -1 : nextSlot(ring.current); }

const HistoryEntry& enterHistorySlot(int slot) {
    // The slot is used unchecked, so a -1 from the step functions must be ruled out first.
    ring.current = slot;
    return ring.slots[std::size_t(slot)];
}
