// Where the user has been: a ring of 256 remembered positions, each a page
// with its scroll and cursor position.  Back and Forward through it load
// pages, which navigation does.
#pragma once

#include "view/page_ref.h"

#include <array>
#include <cstdint>
#include <string>

struct HelpView;

inline constexpr int HISTORY_SIZE = 256;

// One remembered position.  It holds no page text: going back to it loads
// the page again.
struct HistoryEntry {
    PageRef page;
    std::int32_t leftColumn = 0;
    std::int32_t topLine = 0;
    std::int32_t cursorColumn = 0;
    std::int32_t cursorLine = 0;
    // The view's size when the position was taken (0: not known), so that a
    // page left before a resize comes back as the resize would have left it.
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
};

// Indices run modulo HISTORY_SIZE.  The reachable positions run forward
// from oldest to newest, current among them; at most HISTORY_SIZE of them,
// so Back can take at most HISTORY_SIZE - 1 steps.
struct HistoryRing {
    std::array<HistoryEntry, HISTORY_SIZE> slots;
    std::int32_t oldest = 0;
    std::int32_t current = 0;
    std::int32_t newest = 0;
};

const HistoryRing& historyRing();

// One empty position, in slot 0.
void resetHistory();
// Copies the view's page and positions into the current slot.
void storeViewPosition(HelpView* view);
// Makes the slot after current the newest and the current one, dropping the
// oldest position when the ring is full and giving up every position
// Forward could reach, and stores the view there.
void pushHistoryPosition(HelpView* view);

// The slot one step back or forward of current; -1 at either end.
int historySlotBack();
int historySlotForward();
// Makes `slot` (one of the reachable ones) current and returns its entry.
const HistoryEntry& enterHistorySlot(int slot);
