#include "view/history.h"

#include "toolkit/module_state.h"
#include "view/navigation.h"
#include "view/help_view.h"

namespace {

// Lives from program start to program end.
HistoryRing ring;
const int historyStateReset = registerStateReset(resetHistory);

std::int32_t nextSlot(std::int32_t slot) { return (slot + 1) % HISTORY_SIZE; }
std::int32_t previousSlot(std::int32_t slot) { return (slot + HISTORY_SIZE - 1) % HISTORY_SIZE; }

// Leaves the current position for the one in `slot` and loads it.  A page
// that cannot be loaded any more leaves the view as it is, with current
// moved all the same.
void stepTo(HelpView* view, std::int32_t slot) {
    storeViewPosition(view);
    ring.current = slot;
    loadPage(view, nullptr, 0, &ring.slots[std::size_t(slot)]);
    view->flags |= WF_REDRAW | WF_CURSOR;
}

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
    entry.isTextFile = view->isTextFile;
    entry.topicName = view->topicName;
    entry.leftColumn = view->leftColumn;
    entry.topLine = view->topLine;
    entry.cursorColumn = view->cursorColumn;
    entry.cursorLine = view->cursorLine;
    entry.viewWidth = view->width;
    entry.viewHeight = view->height;
}

void pushHistoryPosition(HelpView* view) {
    ring.newest = nextSlot(ring.current);
    if (ring.newest == ring.oldest) ring.oldest = nextSlot(ring.oldest);
    ring.current = ring.newest;
    storeViewPosition(view);
}

void historyBack(HelpView* view) {
    if (view == nullptr || ring.current == ring.oldest) return;
    stepTo(view, previousSlot(ring.current));
}

void historyForward(HelpView* view) {
    if (view == nullptr || ring.current == ring.newest) return;
    stepTo(view, nextSlot(ring.current));
}
