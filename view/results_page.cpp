#include "view/results_page.h"

#include "view/help_view.h"
#include "view/navigation.h"
#include "view/page_search.h"

namespace {

// Link targets of a results page: "p" and a page's place in the list, or
// "h", the page's place, "." and the hit's.
bool parseTarget(std::string_view target, char kind, std::size_t* page, std::size_t* hit) {
    if (target.size() < 2 || target[0] != kind) return false;
    std::size_t value = 0;
    std::size_t* into = page;
    *page = 0;
    if (hit) *hit = 0;
    for (std::size_t i = 1; i < target.size(); ++i) {
        const char c = target[i];
        if (c == '.' && hit && into == page) {
            *page = value;
            value = 0;
            into = hit;
        } else if (c >= '0' && c <= '9' && value < (std::size_t(1) << 40)) {
            value = value * 10 + std::size_t(c - '0');
        } else {
            return false;
        }
    }
    *into = value;
    return into == (hit ? hit : page);
}

}  // namespace

void showSearchResults(HelpView* view, SearchResults results) {
    if (view == nullptr) return;
    goToPage(view, keepSearchResults(std::move(results)));
}

void followResultsLink(HelpView* view, std::string_view target) {
    if (view == nullptr || view->page.kind != PageKind::SearchResults) return;
    const SearchResults* kept = keptSearchResults(view->page.name);
    if (kept == nullptr) return;  // its own link, of results no longer kept
    const SearchResults& results = *kept;
    std::size_t page = 0;
    std::size_t hit = 0;
    const bool toHit = parseTarget(target, 'h', &page, &hit);
    if (!toHit && !parseTarget(target, 'p', &page, nullptr)) return;
    if (page >= results.pages.size()) return;
    const PageResult& result = results.pages[page];
    if (toHit && hit >= result.hits.size()) return;
    // Copies: the load below replaces the page whose results these are.
    const PageRef opened = topicPage(result.name);
    const SearchText search = results.search;
    const SearchHit where = toHit ? result.hits[hit] : SearchHit{};
    goToPage(view, opened);
    if (view->page != opened) return;  // it did not load
    setPageHighlight(view, search);
    setLastSearchText(search);
    if (toHit) moveToMatch(view, {true, false, where.line, where.range}, true);
}
