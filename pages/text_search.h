// Finding text in a page as the view shows it.  A search never sees the
// markup: hidden link targets and anchor names are not there, colour pairs
// take no room, a literal pair is the byte it shows and a TAB the one
// character it is.  So a match may run across a colour change or the edge
// of a link.  Places are given in display columns (a TAB 3, every other
// shown byte 1), the columns the view draws and moves its cursor by.
#pragma once

#include "pages/search_pattern.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the user asked for, ready to match: a text, or a regular expression
// (see search_pattern.h).  ASCII letters match either case unless the text
// holds a capital letter (in an expression, one that stands for itself);
// then they match exactly.  Every search below takes either kind.
// A literal pair of a TAB shows its glyph in one column.  In the shown bytes
// it stands as this byte, which no typed text holds, so that it is not
// counted as the three columns of a TAB.
inline constexpr char SHOWN_LITERAL_TAB = '\0';

struct SearchText {
    std::string typed;   // as entered
    std::string needle;  // typed, with A-Z folded unless exactCase (an expression: as typed)
    bool exactCase = false;
    bool regex = false;
    PatternPtr pattern;  // the compiled expression; null when it is invalid
    std::string error;   // why the expression is invalid

    // Nothing to look for: no text, or an expression that did not compile.
    bool empty() const { return needle.empty() || (regex && pattern == nullptr); }
    bool invalid() const { return regex && !needle.empty() && pattern == nullptr; }
};

SearchText makeSearchText(std::string_view typed, bool regex = false);

// Whether two searches find the same matches.
bool sameSearch(const SearchText& a, const SearchText& b);

// A match in one line, in display columns.
struct ColumnRange {
    std::int32_t column = 0;
    std::int32_t width = 0;
};

// The bytes of a line as shown, markup removed; A-Z folded with `fold`.
// Replaces the content of `out`.
void shownCharacters(std::string_view lineBytes, bool fold, std::string* out);

// The display column of the shown byte at `index` of `shown`.
std::int32_t shownColumn(std::string_view shown, std::size_t index);

// Every match in the line, left to right, none overlapping the one before.
// `scratch` is reused between calls so that a line allocates nothing.
void lineMatches(const SearchText& search, std::string_view lineBytes, std::vector<ColumnRange>* out,
                 std::string* scratch);

// The matches of lineMatches that touch the columns [fromColumn, toColumn),
// found without keeping the shown text or the matches of the rest of the
// line: the cost in memory is one piece of the line and the matches drawn,
// and no byte past the columns is read.  (An expression, which takes the
// whole line as its context, costs the line's shown text.)
void matchesInColumns(const SearchText& search, std::string_view lineBytes, std::int32_t fromColumn,
                      std::int32_t toColumn, std::vector<ColumnRange>* out, std::string* scratch);

// The first match starting at or after `fromColumn` (pass INT32_MIN for
// any), or the last one starting before `beforeColumn`.  Width 0 when there
// is none.
ColumnRange firstMatchFrom(const SearchText& search, std::string_view lineBytes, std::int32_t fromColumn,
                           std::string* scratch);
ColumnRange lastMatchBefore(const SearchText& search, std::string_view lineBytes, std::int32_t beforeColumn,
                            std::string* scratch);

// One match found by scanning a whole page.
struct PageHit {
    std::int32_t line = 0;  // the line as the page model numbers it
    ColumnRange range;
    std::string_view lineBytes;  // the raw bytes of that line, inside the page
};

// Scans a whole page for `search`, line by line under the page model's
// breaks (CR, LF, CR LF; a CR or LF after a 27 breaks nothing), and calls
// onHit for each match in order; onHit returns false to stop.  Returns the
// number of matches reported.  The page's shown text is built a slice at a
// time in `scratch`, so the cost in memory beyond the page is one slice
// (or one line, where a line is longer).  The work is linear in the page
// however many matches a line holds.  `keepGoing`, when given, is asked
// about every millisecond of work, inside a line too; false stops the scan.
std::int64_t scanPage(std::string_view page, const SearchText& search, const std::function<bool(const PageHit&)>& onHit,
                      std::string* scratch, const std::function<bool()>& keepGoing = {});

// Whether `text` (a page name, taken as it is) holds the search text.
bool textContains(const SearchText& search, std::string_view text);
