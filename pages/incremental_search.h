// The find bar's search as its text is typed: each step may start from what
// the steps before found.  Every match of a longer plain text starts where
// the shorter text it extends has a match, so the longer one's first match
// after a place comes no earlier than the shorter one's, and a text whose
// shorter form was not found cannot be found either.  A text taken back to
// a form searched before (Backspace) has that search's result.
#pragma once

#include "pages/text_search.h"

#include <cstdint>
#include <vector>

// Whether every match of `longer` starts at a match of `shorter`: both plain
// texts, `longer` typed as `shorter` and more.  A capital in `shorter`
// stays in `longer`, so an exact `shorter` has an exact `longer`; a folded
// `shorter` matches wherever either form of `longer` does.  An expression
// gives no such promise.
bool narrowsSearch(const SearchText& shorter, const SearchText& longer);

// What one step found, searching forward from the origin and wrapping.
struct SearchStep {
    SearchText search;
    bool found = false;
    bool wrapped = false;  // the match lies before the origin
    std::int32_t line = 0;
    ColumnRange range;
};

enum class StepStart {
    Origin,     // search from the origin, as if the text were the first typed
    LastMatch,  // search from the step's match: nothing before it can match
    NoMatch,    // a shorter form was not found, so this text cannot be
    Known,      // this very text was searched: the step's result stands
};

// The steps of one origin on one page, each a shorter form of the next.
class IncrementalSearch {
public:
    // Forgets every step: the origin or the page changed.
    void reset(const void* page = nullptr);
    // How the search for `next` on `page` starts; for LastMatch and Known,
    // `from` is the step it starts from.
    StepStart start(const void* page, const SearchText& next, SearchStep* from);
    // The result of the search for the text `start` was last asked about.
    void record(SearchStep step);

private:
    const void* page = nullptr;
    std::vector<SearchStep> steps;
};
