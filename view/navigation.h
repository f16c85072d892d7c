// Putting pages into the help view: loading by name or from a remembered
// position, and going to a topic, which also records it in the history.
#pragma once

#include "view/history.h"

#include <string>

struct HelpView;

// Loads a help-file page (or, with isTextFile, a text file by path) into the
// view at its start, or, when no name is given or it fails, the position of
// `entry`.  Pass null for the one not wanted.  1 on success; on failure the
// view keeps the page it showed.
int loadPage(HelpView* view, const std::string* name, int isTextFile, const HistoryEntry* entry);

// Goes to a new page and pushes it on the history.  Targets holding "://"
// are refused and names that do not load are reported, each in a message
// box; the view then keeps its page and the history its indices.
void goToTopic(HelpView* view, const std::string& name, int isTextFile);
