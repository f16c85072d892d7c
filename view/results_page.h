// A page of search results in the view: showing new results through the
// history, and following the links of a results page, which lead to the
// pages and to each hit, opened with the cursor on the match and its line
// at the top.
#pragma once

#include "view/manual_search.h"

#include <string_view>

struct HelpView;

// Keeps the results and shows their page in the view through the history,
// as goToPage does.
void showSearchResults(HelpView* view, SearchResults results);

// Follows a link of the results page the view shows.  A target that names
// none of its pages or hits, or results no longer kept, follows nothing.
void followResultsLink(HelpView* view, std::string_view target);
