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
    listed.clear();
    making = false;
    madeStarts.clear();
}

// Steps that are not shorter forms of `next` (what Backspace or an edit in
// the middle took away) are dropped, so the chain stays one of prefixes.
StepStart IncrementalSearch::start(const void* onPage, const SearchText& next, SearchStep* from) {
    if (onPage != page) reset(onPage);
    while (!steps.empty()) {
        const SearchStep& top = steps.back();
        if (top.search.typed == next.typed && top.search.regex == next.regex) {
            *from = std::move(steps.back());
            steps.pop_back();  // recorded again as the newest
            return StepStart::Known;
        }
        if (narrowsSearch(top.search, next)) break;
        steps.pop_back();
    }
    if (steps.empty()) return StepStart::Origin;
    const SearchStep& last = steps.back();
    *from = {last.search, last.found, last.wrapped, last.line, last.range, {}, false};
    return last.found ? StepStart::LastMatch : StepStart::NoMatch;
}

bool IncrementalSearch::listedStep(const SearchText& next, std::int32_t line, std::int32_t column, SearchStep* out) {
    if (steps.empty() || !steps.back().listed) return false;
    *out = SearchStep{};
    out->search = next;
    listed.narrow(steps.back().starts, steps.back().search, next, &out->starts);
    out->listed = true;
    const ListedMatch match = listed.firstFrom(out->starts, next, line, column);
    out->found = match.found;
    out->wrapped = match.wrapped;
    out->line = match.line;
    out->range = match.range;
    return true;
}

void IncrementalSearch::follow(const SearchText& next) {
    // A text not found needs no list: every longer one fails at once.
    if (!steps.empty() && (steps.back().listed || !steps.back().found)) {
        making = false;
        return;
    }
    if (making && narrowsSearch(madeFor, next)) {
        std::vector<std::uint32_t> narrowed;
        listed.narrow(madeStarts, madeFor, next, &narrowed);
        madeStarts = std::move(narrowed);
        madeFor = next;
        return;
    }
    // No step below holds a list (a step narrowed from a listed one is
    // listed too), so the lines kept may go.
    madeStarts.clear();
    making = listed.begin(next);
    if (making) madeFor = next;
}

bool IncrementalSearch::listSome(const void* onPage, const LineTable& lines, std::size_t lineCount,
                                 std::size_t workBytes, const PageSummary* summary) {
    if (!making || onPage != page) return false;
    if (!listed.collectSome(lines, lineCount, madeFor, &madeStarts, workBytes, MATCH_STARTS_BUDGET, summary)) {
        making = false;
        return false;
    }
    if (!listed.complete(std::min(lineCount, lines.size()))) return true;
    making = false;
    if (!steps.empty() && sameSearch(steps.back().search, madeFor) && steps.back().search.typed == madeFor.typed) {
        steps.back().starts = std::move(madeStarts);
        steps.back().listed = true;
    }
    madeStarts.clear();
    return false;
}

void IncrementalSearch::record(SearchStep step) { steps.push_back(std::move(step)); }
