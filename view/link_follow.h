// Following links: the link under the cursor, or a target, as the kind of
// the page shown has its links followed.
#pragma once

#include <string>
#include <string_view>

struct HelpView;

// Where "*" links find their files: the program's own directory, with its
// trailing separator, set once at start-up.
void setTextFileDirectory(const std::string& directory);

// Follows `target`, a link of the page the view shows.  On a page of the
// help file or a text file, "#name" jumps to an anchor of the page, "*file"
// opens that file beside the program as a text page, and any other target
// is a page name; a results page has links of its own.
void followLink(HelpView* view, std::string_view target);

// Follows the link under the cursor, if any.
void followLinkAtCursor(HelpView* view);
