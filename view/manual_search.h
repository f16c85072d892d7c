// The search of the whole manual: every page of the help file scanned once
// (aliases share a page and are not read twice), in the index's order, and
// a results page made by the viewer.  The results page is a page like any
// other for the view and the history, of a kind of its own
// (PageKind::SearchResults), so no name in the help file can ever stand for
// it.  The results of the last few searches are kept here, for their pages
// to be loaded again; results_page.h shows them and follows their links.
#pragma once

#include "pages/text_search.h"
#include "view/page_ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HelpFile;

inline constexpr int HITS_PER_PAGE = 5;        // hit lines listed under one page
inline constexpr int HIT_LINES_LISTED = 1000;  // hit lines listed in all (and as many for matching names)
// Pages listed in all (and as many whose names match); the rest are counted.
inline constexpr int MAX_PAGES_LISTED = 10000;
// A results page's text stops listing at about this many bytes.
inline constexpr std::size_t RESULTS_PAGE_BYTES = 4 * 1024 * 1024;

struct SearchHit {
    std::int32_t line = 0;
    ColumnRange range;
    std::string context;  // the line as shown, around the match
};

struct PageResult {
    std::string name;
    bool nameMatches = false;  // the name (or an alias) holds the text
    std::int64_t hitCount = 0;
    std::vector<SearchHit> hits;  // the first few, when kept
};

struct SearchResults {
    SearchText search;
    std::vector<PageResult> pages;  // pages whose names match first, then the index's order
    std::int64_t hitCount = 0;
    std::int64_t pagesFound = 0;  // pages with hits or a matching name, listed or not
    int pagesScanned = 0;
    int pagesInFile = 0;
    int pagesUnread = 0;  // pages whose bytes could not be read (damaged)
    bool cancelled = false;
};

struct ScanProgress {
    int pagesScanned = 0;
    int pagesInFile = 0;
    std::int64_t hitCount = 0;
};

// Scans the help file.  `keepGoing` is asked after every page and about
// every millisecond of work inside one; false stops the scan and keeps what
// was found.  Holds one page's bytes at a time; what it keeps is bounded by
// the caps above, whatever the file.
SearchResults searchManual(HelpFile& helpFile, const SearchText& search,
                           const std::function<bool(const ScanProgress&)>& keepGoing);

// The results page's markup.
std::string resultsPageText(const SearchResults& results);

// Keeps the results, dropping the oldest kept beyond the last few, and
// returns the name of their page.
PageRef keepSearchResults(SearchResults results);

// For loading a results page by its name (navigation): 1 and the page's
// text when the results are still kept.
int resultsPageBytes(const std::string& name, std::string* text, SearchText* search);

// The results a results page of that name shows; null once no longer kept.
const SearchResults* keptSearchResults(std::string_view name);
