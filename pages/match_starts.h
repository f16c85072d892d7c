// Every place a plain search text starts in a page's shown text, the
// overlapping ones too, so that the find bar can narrow the list as the
// text is typed on instead of reading the page again.  Every start of a
// text T+c is a start of T, and where letters fold, every start of an
// exact text is a start of its folded form: the starts of a longer text
// are those of the shorter where the longer one is found.  The matches a
// search reports are the starts taken left to right in each line, each
// past the end of the one before.
#pragma once

#include "pages/page_summary.h"
#include "pages/text_document.h"
#include "pages/text_search.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the lines the starts lie in may cost, and how many starts a list
// may hold: narrowing a list costs some 3 to 4 ns a start, so one of
// 512 Ki starts is narrowed in about 2 ms.  A text with more is left to
// the plain search (a longer one may have fewer).
inline constexpr std::size_t MATCH_STARTS_BUDGET = 64u << 20;  // bytes
inline constexpr std::size_t MATCH_STARTS_MAX = 512u << 10;

// A match found from the starts, as the page search reports one.
struct ListedMatch {
    bool found = false;
    bool wrapped = false;  // it lies before the origin
    std::int32_t line = 0;
    ColumnRange range;
};

// The shown text of each page line holding a start, as typed (not folded),
// a '\n' after each; the starts are offsets into it.
class MatchStarts {
public:
    // Begins a list of the starts of `search`, empty, its lines read by
    // collectSome; false for an expression or a text holding a '\n' (which
    // the lines are kept apart by), which no list serves.
    bool begin(const SearchText& search);
    // Adds the starts of `search` in the lines after those read so far,
    // until about `workBytes` of the page are read or the first `lineCount`
    // lines all are; false, with nothing kept, when the list grows past
    // MATCH_STARTS_MAX starts or `budget` bytes.  A page that lacks a byte
    // of the text is done at once, and the lines `summary` (the page's,
    // when given) rules out are passed over unread.
    bool collectSome(const LineTable& lines, std::size_t lineCount, const SearchText& search,
                     std::vector<std::uint32_t>* starts, std::size_t workBytes,
                     std::size_t budget = MATCH_STARTS_BUDGET, const PageSummary* summary = nullptr);
    // Every line is read: the starts are all the page's.
    bool complete(std::size_t lineCount) const { return nextLine >= lineCount; }
    // Of the starts of `shorter`, those where `longer` is found; `longer`
    // is `shorter` typed on (narrowsSearch).
    void narrow(std::span<const std::uint32_t> from, const SearchText& shorter, const SearchText& longer,
                std::vector<std::uint32_t>* out) const;
    // The first match of `search` (whose starts these are) at or after
    // (line, column), or else the first of the page, wrapped; a line
    // before the first is the first, as the page search takes it.
    ListedMatch firstFrom(std::span<const std::uint32_t> starts, const SearchText& search, std::int32_t line,
                          std::int32_t column) const;
    void clear();

private:
    struct KeptLine {
        std::uint32_t start;  // in `shown`
        std::int32_t line;    // in the page
    };
    std::string shown;
    std::vector<KeptLine> kept;
    std::size_t nextLine = 0;  // the first line not read yet
};
