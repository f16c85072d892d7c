// Finding links and anchors in the page the help view shows.
#pragma once

#include "view/help_view.h"

#include <optional>
#include <string>
#include <string_view>

// The target of the first link whose shown columns cover the cell, or "".
std::string linkTargetAt(HelpView* view, int column, int line);

// With an anchor name: moves the cursor to the anchor of that name (A-Z
// matched without case), bringing its line to the top when it lies at or
// below the cursor.  Without one: to the next link, by the first character
// of its shown text when letter is not 0.  Wraps around to the lines above
// the cursor.  1 when found; nothing moves otherwise.
int findLinkForward(HelpView* view, int letter, std::optional<std::string_view> anchorName);
// The previous link, by first character when letter is not 0; wraps around
// to the lines below, the cursor's own included.  1 when found.
int findLinkBackward(HelpView* view, int letter);

int nextLink(HelpView* view, int letter);
int previousLink(HelpView* view, int letter);
