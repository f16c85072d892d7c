// Putting pages into the help view: loading a page by its name or from a
// remembered position, going to a page, which also records it in the
// history, and Back and Forward through the history.  How a page is read
// is its kind's own.
#pragma once

#include "view/history.h"
#include "view/page_ref.h"

#include <functional>
#include <string>

struct HelpView;

// Shows the screen as it stands now: what the owner of the screen draws
// after every pass, and sends to the console.
using PaintNow = std::function<void()>;

// A page at least this long that is read (not taken from the cache) for a
// load given a PaintNow shows its first screen before the rest of its lines
// are found; below it, finding them all costs less than a frame.
inline constexpr int EARLY_PAINT_BYTES = 1 << 20;

// Loads the page into the view at its start, or, when no page is given or
// it fails, the position of `entry`.  Pass null for the one not wanted.  1
// on success; on failure the view keeps the page it showed.  A big page
// loaded at its start may be shown by `paintFirstScreen` while it loads, as
// the screen will show it after the load (empty: never).
int loadPage(HelpView* view, const PageRef* page, const HistoryEntry* entry, const PaintNow& paintFirstScreen = {});

// Goes to a new page and pushes it on the history.  Targets holding "://"
// are refused and pages that do not load are reported, each in a message
// box; the view then keeps its page and the history its indices.
void goToPage(HelpView* view, const PageRef& page, const PaintNow& paintFirstScreen = {});
// goToPage with a page of the help file.
void goToTopic(HelpView* view, const std::string& name, const PaintNow& paintFirstScreen = {});

// One step back or forward, reloading that position; nothing at either end.
// A page that cannot be loaded any more leaves the view as it is, with the
// history's current position moved all the same.
void historyBack(HelpView* view);
void historyForward(HelpView* view);
