// Putting pages into the help view: loading a page by its name or from a
// remembered position, going to a page, which also records it in the
// history, and Back and Forward through the history.  How a page is read
// is its kind's own.
#pragma once

#include "view/history.h"
#include "view/page_ref.h"

#include <string>

struct HelpView;

// Loads the page into the view at its start, or, when no page is given or
// it fails, the position of `entry`.  Pass null for the one not wanted.  1
// on success; on failure the view keeps the page it showed.
int loadPage(HelpView* view, const PageRef* page, const HistoryEntry* entry);

// Goes to a new page and pushes it on the history.  Targets holding "://"
// are refused and pages that do not load are reported, each in a message
// box; the view then keeps its page and the history its indices.
void goToPage(HelpView* view, const PageRef& page);
// goToPage with a page of the help file.
void goToTopic(HelpView* view, const std::string& name);

// One step back or forward, reloading that position; nothing at either end.
// A page that cannot be loaded any more leaves the view as it is, with the
// history's current position moved all the same.
void historyBack(HelpView* view);
void historyForward(HelpView* view);
