// The matcher works on the shown form of the text: the markup is taken out
// once, a slice at a time, and the needle is then looked for with memmem
// over the slice, so a search costs about one pass over the page's bytes.
#include "pages/text_search.h"

#include "helpfile/ascii_case.h"
#include "pages/byte_words.h"
#include "pages/raw_candidates.h"
#include "pages/raw_prefilter.h"
#include "pages/text_document.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr std::size_t SLICE_BYTES = 64 * 1024;  // shown text matched at a time
// keepGoing is asked after this much work: about a millisecond of it (a
// megabyte converted or matched, or 16 Ki hits reported), far inside the
// 50 ms a key may wait.
constexpr std::size_t SCAN_POLL_WORK = 1024 * 1024;
constexpr std::size_t SCAN_HIT_WORK = 64;

bool hasControlByte(std::uint64_t word) { return controlBytes(word) != 0; }

// A-Z to a-z in all eight bytes at once; bytes of 128 and more stay.
std::uint64_t foldWord(std::uint64_t word) {
    const std::uint64_t low7 = word & ~BYTE_HIGHS;
    const std::uint64_t atLeastA = low7 + BYTE_ONES * (128 - 'A');
    const std::uint64_t pastZ = low7 + BYTE_ONES * (128 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~pastZ & ~word & BYTE_HIGHS;
    return word | (upper >> 2);
}

unsigned char foldByte(unsigned char c) { return asciiLower(c); }

// The byte a literal pair shows.  A literal TAB is one column on the row,
// not the three of a TAB: it stands as SHOWN_LITERAL_TAB.
template <bool FOLD>
char shownOperand(unsigned char operand) {
    if (operand == MARKUP_TAB) return SHOWN_LITERAL_TAB;
    return char(FOLD ? foldByte(operand) : operand);
}

// Writes the shown bytes of one line (no line end inside it) at `out`, which
// has room for as many bytes as the line holds; returns the end written.
// The rules are the row builder's: a 27 takes the next byte as its operand,
// even while hidden (a colour pair there still counts as markup), and a 27
// with nothing after it in the line shows nothing.
template <bool FOLD>
char* writeShown(const unsigned char* p, const unsigned char* end, char* out) {
    bool hidden = false;
    while (p < end) {
        if (!hidden) {
            // Runs of ordinary text, eight bytes at a time.
            while (end - p >= 8) {
                std::uint64_t word = loadWord(p);
                if (hasControlByte(word)) break;
                if (FOLD) word = foldWord(word);
                std::memcpy(out, &word, 8);
                out += 8;
                p += 8;
            }
            if (p == end) break;
        } else {
            while (end - p >= 8 && !hasControlByte(loadWord(p))) p += 8;
            if (p == end) break;
        }
        const unsigned char c = *p++;
        switch (c) {
        case MARKUP_ESCAPE: {
            if (p == end) return out;
            const unsigned char operand = *p++;
            if (operand < 128 && !hidden) *out++ = shownOperand<FOLD>(operand);
            break;
        }
        case MARKUP_SPAN_START: hidden = true; break;
        case MARKUP_ANCHOR_NAME: break;
        case MARKUP_LINK_TEXT:
        case MARKUP_SPAN_END: hidden = false; break;
        default:
            if (!hidden) *out++ = char(FOLD ? foldByte(c) : c);
            break;
        }
    }
    return out;
}

// As writeShown, for a line of a page read from `p`: it stops at the
// line's break (a CR or LF that does not follow a 27, which it returns) or
// at `limit`, and carries the hidden state across calls.  It may write two
// bytes more than it read before `limit`: an operand beyond it.  One pass
// finds the line and its shown bytes.
template <bool FOLD>
const unsigned char* writeShownLine(const unsigned char* p, const unsigned char* limit, const unsigned char* end,
                                    char*& out, bool& hidden) {
    while (p < limit) {
        if (!hidden) {
            while (limit - p >= 8) {
                std::uint64_t word = loadWord(p);
                if (hasControlByte(word)) break;
                if (FOLD) word = foldWord(word);
                std::memcpy(out, &word, 8);
                out += 8;
                p += 8;
            }
        } else {
            while (limit - p >= 8 && !hasControlByte(loadWord(p))) p += 8;
        }
        if (p == limit) break;
        const unsigned char c = *p;
        if (c == CR || c == LF) return p;
        ++p;
        switch (c) {
        case MARKUP_ESCAPE: {
            if (p == end) return p;
            const unsigned char operand = *p++;
            if (operand < 128 && !hidden) *out++ = shownOperand<FOLD>(operand);
            // A CR or LF right after a 27 breaks nothing, even when that 27
            // was itself an operand; the line shows it as a character.
            if (operand == MARKUP_ESCAPE && p < end && (*p == CR || *p == LF)) {
                if (!hidden) *out++ = char(*p);
                ++p;
            }
            break;
        }
        case MARKUP_SPAN_START: hidden = true; break;
        case MARKUP_ANCHOR_NAME: break;
        case MARKUP_LINK_TEXT:
        case MARKUP_SPAN_END: hidden = false; break;
        default:
            if (!hidden) *out++ = char(FOLD ? foldByte(c) : c);
            break;
        }
    }
    return p;
}

// Appends the shown form of a line to `out`.
void appendShown(std::string_view line, bool fold, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + line.size());
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    char* start = out.data() + at;
    char* written = fold ? writeShown<true>(p, p + line.size(), start) : writeShown<false>(p, p + line.size(), start);
    out.resize(at + std::size_t(written - start));
}

std::int32_t columnsOf(std::string_view shown) {
    std::int32_t columns = 0;
    for (const char c : shown) columns += c == '\t' ? 3 : 1;
    return columns;
}

const char* findNeedle(std::string_view haystack, std::size_t from, std::string_view needle) {
    if (from > haystack.size() || needle.size() > haystack.size() - from) return nullptr;
#if defined(__GLIBC__)
    return static_cast<const char*>(
        memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size()));
#else
    // Without memmem: memchr to each place the first byte stands, then the rest.
    const char* p = haystack.data() + from;
    const char* last = haystack.data() + (haystack.size() - needle.size());
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, needle[0], std::size_t(last - p) + 1));
        if (p == nullptr) return nullptr;
        if (std::memcmp(p + 1, needle.data() + 1, needle.size() - 1) == 0) return p;
        ++p;
    }
    return nullptr;
#endif
}

// The first match in one shown line at or after `from`: the needle, or
// the expression with the line as its context.
bool nextShownMatch(const SearchText& search, std::string_view shown, std::size_t from, PatternHit* hit) {
    if (search.regex) return search.pattern != nullptr && findPattern(*search.pattern, shown, from, hit);
    const char* found = findNeedle(shown, from, search.needle);
    if (found == nullptr) return false;
    *hit = {std::size_t(found - shown.data()), search.needle.size()};
    return true;
}

// Calls onMatch(index, length, column) for each match in a shown line, left
// to right.
template <class OnMatch>
void forEachShownMatch(const SearchText& search, std::string_view shown, OnMatch&& onMatch) {
    if (search.empty()) return;
    std::size_t counted = 0;  // shown bytes whose columns are in `column`
    std::int32_t column = 0;
    std::size_t from = 0;
    PatternHit hit;
    while (nextShownMatch(search, shown, from, &hit)) {
        column += columnsOf(shown.substr(counted, hit.index - counted));
        counted = hit.index;
        if (!onMatch(hit.index, hit.length, column)) return;
        from = hit.index + hit.length;
    }
}

}  // namespace

SearchText makeSearchText(std::string_view typed, bool regex) {
    SearchText search;
    search.typed = typed;
    search.needle = typed;
    search.regex = regex;
    if (regex) {
        // The pattern stays as typed (a folded \W would be \w); the text is
        // folded instead, so that a-z in the pattern match either case.
        search.exactCase = patternHasCapital(typed);
        if (!typed.empty()) search.pattern = compilePattern(typed, &search.error);
        return search;
    }
    for (const char c : typed)
        if (c >= 'A' && c <= 'Z') search.exactCase = true;
    if (!search.exactCase)
        for (char& c : search.needle) c = char(foldByte(static_cast<unsigned char>(c)));
    return search;
}

bool sameSearch(const SearchText& a, const SearchText& b) {
    return a.needle == b.needle && a.exactCase == b.exactCase && a.regex == b.regex;
}

void shownCharacters(std::string_view lineBytes, bool fold, std::string* out) {
    if (out == nullptr) return;
    out->clear();
    appendShown(lineBytes, fold, *out);
}

std::int32_t shownColumn(std::string_view shown, std::size_t index) { return columnsOf(shown.substr(0, index)); }

void lineMatches(const SearchText& search, std::string_view lineBytes, std::vector<ColumnRange>* out,
                 std::string* scratch) {
    if (out == nullptr || scratch == nullptr) return;
    out->clear();
    if (search.empty()) return;
    shownCharacters(lineBytes, !search.exactCase, scratch);
    const std::string_view shown = *scratch;
    forEachShownMatch(search, shown, [&](std::size_t index, std::size_t length, std::int32_t column) {
        out->push_back({column, columnsOf(shown.substr(index, length))});
        return true;
    });
}

void matchesInColumns(const SearchText& search, std::string_view lineBytes, std::int32_t fromColumn,
                      std::int32_t toColumn, std::vector<ColumnRange>* out, std::string* scratch) {
    if (out == nullptr || scratch == nullptr) return;
    out->clear();
    if (search.empty() || toColumn <= fromColumn) return;
    if (search.regex) {
        // An expression takes the line as its context: the line's shown
        // text is made whole, but only the row's matches are kept.
        shownCharacters(lineBytes, !search.exactCase, scratch);
        const std::string_view shown = *scratch;
        forEachShownMatch(search, shown, [&](std::size_t index, std::size_t length, std::int32_t column) {
            if (column >= toColumn) return false;
            const std::int32_t width = columnsOf(shown.substr(index, length));
            if (column + width > fromColumn) out->push_back({column, width});
            return true;
        });
        return;
    }
    const std::string_view needle = search.needle;
    const bool fold = !search.exactCase;
    // The shown text from some point of the line on: what lies before it
    // is done with, and its columns are in `baseColumn`.
    std::string& shown = *scratch;
    shown.clear();
    std::int32_t baseColumn = 0;
    std::size_t from = 0;     // where the next match may start
    std::size_t counted = 0;  // shown bytes whose columns are in `column`
    std::int32_t column = 0;  // relative to baseColumn
    const auto* p = reinterpret_cast<const unsigned char*>(lineBytes.data());
    const auto* end = p + lineBytes.size();
    bool hidden = false;
    constexpr std::size_t PIECE = 16 * 1024;  // raw bytes converted at a time
    for (;;) {
        const bool last = p == end;
        if (!last) {
            const std::size_t piece = std::min(std::size_t(end - p), PIECE);
            const std::size_t at = shown.size();
            shown.resize(at + piece + 3);
            char* written = shown.data() + at;
            p = fold ? writeShownLine<true>(p, p + piece, end, written, hidden)
                     : writeShownLine<false>(p, p + piece, end, written, hidden);
            // A line's own bytes hold no break: a CR or LF there shows as itself.
            if (p < end && (*p == CR || *p == LF)) {
                if (!hidden) *written++ = char(*p);
                ++p;
            }
            shown.resize(std::size_t(written - shown.data()));
        }
        // Matches wholly inside what is converted so far, left to right.
        while (const char* hit = findNeedle(shown, from, needle)) {
            const std::size_t index = std::size_t(hit - shown.data());
            column += columnsOf(std::string_view(shown).substr(counted, index - counted));
            counted = index;
            const std::int32_t at = baseColumn + column;
            if (at >= toColumn) return;
            const std::int32_t width = columnsOf(std::string_view(shown).substr(index, needle.size()));
            if (at + width > fromColumn) out->push_back({at, width});
            from = index + needle.size();
        }
        if (last) return;
        // What no later match can start in is let go: all but the last
        // needle length less one of the text, and nothing past `from`.
        // (`from` never lies before `counted`, so neither does the cut.)
        const std::size_t tail = needle.size() - 1;
        const std::size_t drop = std::max(from, shown.size() > tail ? shown.size() - tail : 0);
        baseColumn += column + columnsOf(std::string_view(shown).substr(counted, drop - counted));
        column = 0;
        counted = 0;
        shown.erase(0, drop);
        from = 0;
        if (baseColumn >= toColumn) return;
    }
}

ColumnRange firstMatchFrom(const SearchText& search, std::string_view lineBytes, std::int32_t fromColumn,
                           std::string* scratch) {
    ColumnRange found;
    if (search.empty() || scratch == nullptr) return found;
    shownCharacters(lineBytes, !search.exactCase, scratch);
    const std::string_view shown = *scratch;
    forEachShownMatch(search, shown, [&](std::size_t index, std::size_t length, std::int32_t column) {
        if (column < fromColumn) return true;
        found = {column, columnsOf(shown.substr(index, length))};
        return false;
    });
    return found;
}

ColumnRange lastMatchBefore(const SearchText& search, std::string_view lineBytes, std::int32_t beforeColumn,
                            std::string* scratch) {
    ColumnRange found;
    if (search.empty() || scratch == nullptr) return found;
    shownCharacters(lineBytes, !search.exactCase, scratch);
    const std::string_view shown = *scratch;
    forEachShownMatch(search, shown, [&](std::size_t index, std::size_t length, std::int32_t column) {
        if (column >= beforeColumn) return false;
        found = {column, columnsOf(shown.substr(index, length))};
        return true;
    });
    return found;
}

namespace {

// What a page scan carries from line to line and across the pieces of a
// page it matches one at a time.
struct PageScan {
    const SearchText& search;
    const std::function<bool(const PageHit&)>& onHit;
    const std::function<bool()>& keepGoing;
    std::string& slice;  // the shown text of the lines gathered; only grows
    std::int64_t reported = 0;
    bool stopped = false;
    // Work since keepGoing was last asked, in bytes converted or matched,
    // a hit counting as SCAN_HIT_WORK.
    std::size_t work = 0;
    struct SliceLine {
        std::string_view raw;
        std::size_t shownStart;  // in the slice
        std::size_t shownEnd;
    };
    std::vector<SliceLine> lines;

    bool worked(std::size_t amount) {
        work += amount;
        if (work < SCAN_POLL_WORK) return true;
        work = 0;
        if (keepGoing && !keepGoing()) stopped = true;
        return !stopped;
    }

    std::size_t scanLines(std::string_view range, std::int32_t firstLine, bool oneLine);
};

// Matches the lines of `range` (which starts a line), numbered from
// `firstLine`; with `oneLine`, only the first.  Returns the offset in
// `range` of the break after the last line matched (or its size), or
// SIZE_MAX when onHit or keepGoing asked to stop.
std::size_t PageScan::scanLines(std::string_view range, std::int32_t firstLine, bool oneLine) {
    constexpr std::size_t STOPPED = SIZE_MAX;
    lines.clear();
    std::size_t used = 0;  // the slice's bytes in use
    const bool fold = !search.exactCase;

    // An expression is matched a line at a time, each line its own context;
    // a run of lines in which the expression finds nothing at all is passed
    // over whole.
    constexpr std::size_t RUN_BYTES = 4096;
    const auto matchSliceLines = [&]() {
        const std::string_view shown(slice.data(), used);
        std::size_t runEnd = 0;  // lines before it are known to hold a match, or passed over
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k == runEnd) {
                while (runEnd < lines.size() && lines[runEnd].shownEnd - lines[k].shownStart < RUN_BYTES) ++runEnd;
                runEnd = std::max(runEnd, k + 1);
                const std::size_t from = lines[k].shownStart;
                const std::string_view run = shown.substr(from, lines[runEnd - 1].shownEnd + 1 - from);
                if (!patternMayMatch(*search.pattern, run)) {
                    if (!worked(run.size())) return false;
                    k = runEnd - 1;
                    continue;
                }
            }
            const SliceLine& line = lines[k];
            const std::string_view text = shown.substr(line.shownStart, line.shownEnd - line.shownStart);
            bool stop = false;
            forEachShownMatch(search, text, [&](std::size_t index, std::size_t length, std::int32_t column) {
                PageHit pageHit;
                pageHit.line = firstLine + std::int32_t(k);
                pageHit.range = {column, columnsOf(text.substr(index, length))};
                pageHit.lineBytes = line.raw;
                ++reported;
                stop = !onHit(pageHit) || !worked(SCAN_HIT_WORK + length);
                return !stop;
            });
            if (stop || !worked(text.size())) return false;
        }
        firstLine += std::int32_t(lines.size());
        lines.clear();
        used = 0;
        return true;
    };

    // Matches every line gathered so far; false when onHit or keepGoing
    // asked to stop.  Columns are counted as the matches go, from the last
    // match in the same line, so a line of many matches costs one pass.
    const auto matchSlice = [&]() {
        if (search.regex) return matchSliceLines();
        std::size_t k = 0;
        std::size_t from = 0;
        std::size_t countedIndex = 0;  // in the slice: shown bytes up to it are in countedColumn
        std::int32_t countedColumn = 0;
        std::size_t countedLine = std::size_t(-1);
        const std::string_view shown(slice.data(), used);
        std::size_t matchedTo = 0;
        while (const char* hit = findNeedle(shown, from, search.needle)) {
            const std::size_t index = std::size_t(hit - shown.data());
            while (lines[k].shownEnd < index) ++k;
            const SliceLine& line = lines[k];
            if (index + search.needle.size() > line.shownEnd) {  // runs into the next line
                from = line.shownEnd + 1;
                continue;
            }
            if (countedLine != k) {
                countedLine = k;
                countedIndex = line.shownStart;
                countedColumn = 0;
            }
            countedColumn += columnsOf(shown.substr(countedIndex, index - countedIndex));
            countedIndex = index;
            PageHit pageHit;
            pageHit.line = firstLine + std::int32_t(k);
            pageHit.range = {countedColumn, columnsOf(shown.substr(index, search.needle.size()))};
            pageHit.lineBytes = line.raw;
            ++reported;
            if (!onHit(pageHit)) return false;
            from = index + search.needle.size();
            if (!worked(SCAN_HIT_WORK + (from - matchedTo))) return false;
            matchedTo = from;
        }
        if (!worked(used - std::min(used, matchedTo))) return false;
        firstLine += std::int32_t(lines.size());
        lines.clear();
        used = 0;
        return true;
    };

    const auto* begin = reinterpret_cast<const unsigned char*>(range.data());
    const auto* end = begin + range.size();
    const unsigned char* lineStart = begin;
    constexpr std::size_t PIECE = 16 * 1024;  // raw bytes of a long line converted at a time
    for (;;) {
        // A line is converted a piece at a time, so the slice grows only by
        // what the line shows, however long it is.
        const std::size_t shownStart = used;
        const unsigned char* p = lineStart;
        bool hidden = false;
        for (;;) {
            const std::size_t piece = std::min(std::size_t(end - p), PIECE);
            if (slice.size() < used + piece + 3) slice.resize(std::max(2 * slice.size(), used + piece + 3));
            char* out = slice.data() + used;
            const unsigned char* from = p;
            p = fold ? writeShownLine<true>(p, p + piece, end, out, hidden)
                     : writeShownLine<false>(p, p + piece, end, out, hidden);
            used = std::size_t(out - slice.data());
            if (!worked(std::size_t(p - from) + 1)) return STOPPED;
            if (p == end || *p == CR || *p == LF) break;
        }
        lines.push_back(
            {std::string_view(reinterpret_cast<const char*>(lineStart), std::size_t(p - lineStart)), shownStart, used});
        slice[used++] = '\n';  // no needle holds it, so no match spans lines
        if (p == end || oneLine) {
            if (!matchSlice()) return STOPPED;
            return std::size_t(p - begin);
        }
        const unsigned char* next = p + 1;
        if (*p == CR && next < end && *next == LF) ++next;
        lineStart = next;
        if (used >= SLICE_BYTES && !matchSlice()) return STOPPED;
    }
}

}  // namespace

std::int64_t scanPage(std::string_view page, const SearchText& search, const std::function<bool(const PageHit&)>& onHit,
                      std::string* scratch, const std::function<bool()>& keepGoing) {
    if (search.empty() || scratch == nullptr) return 0;
    // Most pages of a manual lack the text's rarest byte: they are passed
    // over without their text being taken out of the markup.
    if (!pageMayHold(page, search)) return 0;
    PageScan scan{search, onHit, keepGoing, *scratch, 0, false, 0, {}};
    if (!rawCandidatesApply(search)) {
        scan.scanLines(page, 0, false);
        return scan.reported;
    }
    // Of a plain text, only the lines the raw bytes cannot rule out are
    // taken out of the markup and matched.
    forEachCandidateLine(
        page, search,
        [&](std::size_t lineStart, std::int32_t line) {
            const std::size_t end = scan.scanLines(page.substr(lineStart), line, true);
            return end == SIZE_MAX ? end : lineStart + end;
        },
        [&](std::size_t bytes) { return scan.worked(bytes); });
    return scan.reported;
}

bool textContains(const SearchText& search, std::string_view text) {
    if (search.empty()) return false;
    std::string folded(text);
    if (!search.exactCase)
        for (char& c : folded) c = char(foldByte(static_cast<unsigned char>(c)));
    PatternHit hit;
    return nextShownMatch(search, folded, 0, &hit);
}
