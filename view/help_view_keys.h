// The help view's keyboard: cursor and page movement, link steps, letter
// search, following links, and Back and Forward through the history.
#pragma once

#include "view/help_view.h"

#include <string>

// Applies one key string.  1 when the view uses the key (whether or not
// anything moved), 0 when the key is the main screen's to handle.
int handleViewKey(HelpView* view, std::string_view key);
