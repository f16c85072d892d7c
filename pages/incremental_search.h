// The find bar's search as its text is typed: each step may start from what
// the steps before found.  Every match of a longer plain text starts where
// the shorter text it extends has a match, so the longer one's first match
// after a place comes no earlier than the shorter one's (but on the line
// of that place, where the shorter one's match may overlap and so hide one
// of the longer's), and a text whose
// shorter form was not found cannot be found either.  A text taken back to
// a form searched before (Backspace) has that search's result.  While no
// key waits, the starts of the text on the page are listed a slice at a
// time, the list narrowed as keys come; once it covers the page, each step
// narrows it instead of reading the page again.
#pragma once

#include "pages/match_starts.h"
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
    // Every start of the text on the page, when `listed`.
    std::vector<std::uint32_t> starts;
    bool listed = false;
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
    // `from` is the step it starts from (its starts only for Known, which
    // takes the step out of the chain to be recorded again).
    StepStart start(const void* page, const SearchText& next, SearchStep* from);
    // The step for `next` (start said Origin or LastMatch) from the last
    // step's list of starts, narrowed; the match the first at or after
    // (line, column) as the page search finds it.  False when the last
    // step has no list.
    bool listedStep(const SearchText& next, std::int32_t line, std::int32_t column, SearchStep* out);
    // After the step for `next` was recorded: the list being made goes on
    // for `next`, narrowed where it extends the text it was made for, else
    // begun again (nothing to make when the step has its list).
    void follow(const SearchText& next);
    // Reads about `workBytes` more of `page`'s (the chain's) first `lineCount` lines
    // for the list being made, passing over the lines `summary` (the
    // page's, when given) rules out; once it covers them the newest step
    // has it.  True while there is more to read.
    bool listSome(const void* page, const LineTable& lines, std::size_t lineCount, std::size_t workBytes,
                  const PageSummary* summary = nullptr);
    // A list is being made.
    bool listing() const { return making; }
    // The result of the search for the text `start` was last asked about.
    void record(SearchStep step);

private:
    const void* page = nullptr;
    std::vector<SearchStep> steps;
    MatchStarts listed;  // the lines the listed steps' starts lie in
    // The list being made: the starts of `madeFor` in the lines read so far.
    bool making = false;
    SearchText madeFor;
    std::vector<std::uint32_t> madeStarts;
};
