#include "pages/incremental_search.h"

#include <utility>

bool narrowsSearch(const SearchText& shorter, const SearchText& longer) {
    if (shorter.regex || longer.regex || shorter.empty() || longer.empty()) return false;
    if (!longer.typed.starts_with(shorter.typed)) return false;
    return !shorter.exactCase || longer.exactCase;
}

void IncrementalSearch::reset(const void* newPage) {
    page = newPage;
    steps.clear();
}

// Steps that are not shorter forms of `next` (what Backspace or an edit in
// the middle took away) are dropped, so the chain stays one of prefixes.
StepStart IncrementalSearch::start(const void* onPage, const SearchText& next, SearchStep* from) {
    if (onPage != page) reset(onPage);
    while (!steps.empty()) {
        const SearchStep& top = steps.back();
        if (top.search.typed == next.typed && top.search.regex == next.regex) {
            *from = top;
            steps.pop_back();  // recorded again as the newest
            return StepStart::Known;
        }
        if (narrowsSearch(top.search, next)) break;
        steps.pop_back();
    }
    if (steps.empty()) return StepStart::Origin;
    *from = steps.back();
    return steps.back().found ? StepStart::LastMatch : StepStart::NoMatch;
}

void IncrementalSearch::record(SearchStep step) { steps.push_back(std::move(step)); }
