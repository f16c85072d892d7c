// The search and the text boundary, on any bytes.  The page scan (which
// matches a slice of many lines at a time) must find exactly what the
// searches of one line find, line by line under the page model's breaks,
// however the slices fall: the page is the input repeated past several
// slices.  Every match must be what firstMatchFrom finds from its column
// and lastMatchBefore finds just after it, and a window of columns must
// hold the line's matches that touch it.  At the boundary, a page's text
// as UTF-8 must be valid UTF-8 and read back as the same bytes, but for
// the control bytes, which come back as "?".
//
// The raw look, which a plain text's page scan takes first, is run at each
// of its widths on its own: every line a match stands in must be one it
// hands on.
//
// The page's summary (in blocks of a few lines) must leave every line that
// holds a match to be read, walked forward and backward.
//
// The needle is searched as plain text and as a regular expression.
// Input: byte 0 the needle's length (1 to 8) and whether case counts, byte
// 1 how many times the rest is repeated, then the needle, then the page.
#include "helpfile/code_page_437.h"
#include "helpfile/file_text.h"
#include "pages/page_summary.h"
#include "pages/raw_candidates.h"
#include "pages/text_document.h"
#include "pages/text_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MAX_PAGE_BYTES = 512 * 1024;  // a few slices, and quick
constexpr std::size_t MATCHES_EXAMINED = 8;         // matches of a line looked for one by one

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

struct Hit {
    std::int32_t line, column, width;
    bool operator==(const Hit&) const = default;
};

void checkBoundary(std::string_view bytes) {
    const std::string utf8 = pageTextToUtf8(bytes);
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char c = decodeUtf8(utf8, at);
        if (!c.valid) fault("a page's text as UTF-8 is not valid UTF-8");
        at += std::size_t(c.length);
    }
    std::string back;
    if (!utf8ToPageText(utf8, back)) fault("valid UTF-8 was not read back");
    if (back.size() != bytes.size()) fault("the round trip changed the length");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool kept = b >= 32 ? b != 127 : b == '\t' || b == '\n' || b == '\r';
        const char expected = kept ? char(b) : b == 0 ? ' ' : '?';
        if (back[i] != expected) fault("the round trip changed a byte");
    }
}

void checkLine(const SearchText& search, std::string_view line, const std::vector<Hit>& scanned, std::int32_t number,
               std::string* scratch) {
    std::vector<ColumnRange> found;
    lineMatches(search, line, &found, scratch);
    std::vector<Hit> expected;
    for (const ColumnRange& r : found) expected.push_back({number, r.column, r.width});
    if (expected != scanned) fault("the page scan and the line search disagree");
    for (std::size_t m = 0; m < found.size() && m < MATCHES_EXAMINED; ++m) {
        const ColumnRange& r = found[m];
        const ColumnRange first = firstMatchFrom(search, line, r.column, scratch);
        if (first.column != r.column || first.width != r.width) fault("firstMatchFrom misses a match");
        const ColumnRange last = lastMatchBefore(search, line, r.column + 1, scratch);
        if (last.column != r.column || last.width != r.width) fault("lastMatchBefore misses a match");
    }
    // Windows of columns: from each match, and across the first one.
    const std::int32_t starts[] = {0, found.empty() ? 1 : found.front().column + 1,
                                   found.empty() ? 5 : found.back().column};
    std::vector<ColumnRange> window;
    for (const std::int32_t from : starts) {
        for (const std::int32_t width : {1, 7, 80}) {
            matchesInColumns(search, line, from, from + width, &window, scratch);
            std::size_t k = 0;
            for (const ColumnRange& r : found) {
                if (r.column >= from + width || r.column + r.width <= from) continue;
                if (k >= window.size() || window[k].column != r.column || window[k].width != r.width)
                    fault("a window of columns misses a match of the line");
                ++k;
            }
            if (k != window.size()) fault("a window of columns holds a match the line lacks");
        }
    }
}

// Every line of `document` that holds a match must be handed on by the raw
// look at every width.
void checkRawLook(const SearchText& search, const std::string& page, const TextDocument& document,
                  const std::vector<Hit>& hits) {
    if (!rawCandidatesApply(search)) return;
    for (const RawLookWidth width : {RawLookWidth::Widest, RawLookWidth::Sixteen, RawLookWidth::OneByte}) {
        std::vector<std::int32_t> handedOn;
        forEachCandidateLine(
            page, search,
            [&](std::size_t lineStart, std::int32_t line) {
                if (line < 0 || line >= document.lineCount) fault("the raw look handed on a line the page lacks");
                const TextLine l = document.lines[std::size_t(line)];
                const std::size_t start = std::size_t(l.start - document.text.get());
                if (lineStart != start) fault("the raw look put a line where the page model does not");
                handedOn.push_back(line);
                return start + std::size_t(l.byteCount);
            },
            [](std::size_t) { return true; }, width);
        for (const Hit& hit : hits)
            if (!std::binary_search(handedOn.begin(), handedOn.end(), hit.line))
                fault("the raw look passed over a line that holds a match");
    }
}

constexpr std::size_t SUMMARY_BLOCK = 64;  // raw bytes: a block of a few lines

// The lines a summary leaves to be read, by its forward and its backward walk.
std::vector<bool> summaryLeaves(const TextDocument& document, const SearchText& search, bool forward) {
    const SummaryQuery query = summaryQuery(search);
    const PageSummary& summary = document.summary;
    const std::size_t count = document.lines.size();
    std::vector<bool> left(count, false);
    for (std::size_t line = 0, end = count; forward ? line < count : end > 0;) {
        const LineRun run = forward ? summary.runFrom(query, document.lines, line, count)
                                    : summary.runBefore(query, document.lines, end);
        if (run.empty()) break;
        if (run.end > count || (forward && run.first < line) || (!forward && run.end > end))
            fault("a run of the summary lies outside what was asked");
        for (std::size_t l = run.first; l < run.end; ++l) left[l] = true;
        line = run.end;
        end = run.first;
    }
    return left;
}

void checkSummary(const SearchText& search, TextDocument& document, const std::vector<Hit>& hits) {
    document.summary.summarizeSome(document.lines, document.lines.size(), SIZE_MAX, SUMMARY_BLOCK);
    const std::vector<bool> forward = summaryLeaves(document, search, true);
    if (forward != summaryLeaves(document, search, false)) fault("the summary's two walks disagree");
    for (const Hit& hit : hits)
        if (!forward[std::size_t(hit.line)]) fault("the summary rules out a line that holds a match");
}

void checkScan(const SearchText& search, const std::string& page) {
    if (search.empty()) return;
    std::string scratch;
    std::vector<Hit> hits;
    scanPage(
        page, search,
        [&](const PageHit& hit) {
            hits.push_back({hit.line, hit.range.column, hit.range.width});
            return true;
        },
        &scratch);

    TextDocument document;
    if (!allocateDocument(&document, std::int32_t(page.size()))) return;
    std::copy(page.begin(), page.end(), document.text.get());
    splitLines(&document);
    std::size_t at = 0;
    for (std::int32_t l = 0; l < document.lineCount; ++l) {
        std::vector<Hit> inLine;
        while (at < hits.size() && hits[at].line == l) inLine.push_back(hits[at++]);
        checkLine(search, document.lines[std::size_t(l)].bytes(), inLine, l, &scratch);
    }
    if (at != hits.size()) fault("the page scan reported a line the page does not have");
    checkRawLook(search, page, document, hits);
    checkSummary(search, document, hits);
    freeDocument(&document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t needleLength = std::min<std::size_t>(1 + (data[0] & 7), size - 2);
    const bool upper = (data[0] & 8) != 0;
    const int repeats = 1 + data[1] % 64;
    std::string needle(reinterpret_cast<const char*>(data + 2), needleLength);
    if (upper) needle[0] = 'A';
    // No typed text holds a NUL, which the shown text uses for a literal
    // TAB (SHOWN_LITERAL_TAB).
    std::replace(needle.begin(), needle.end(), SHOWN_LITERAL_TAB, '\x01');
    const std::string_view unit(reinterpret_cast<const char*>(data + 2 + needleLength), size - 2 - needleLength);
    checkBoundary(unit);
    std::string page;
    for (int r = 0; r < repeats && page.size() + unit.size() <= MAX_PAGE_BYTES; ++r) page += unit;

    // The needle as plain text and as a regular expression, which the
    // scan matches a line at a time, passing over runs of lines in which
    // it finds nothing: that must never lose a match either.
    checkScan(makeSearchText(needle), page);
    const SearchText expression = makeSearchText(needle, true);
    if (expression.invalid() && expression.error.empty()) fault("an invalid expression says nothing");
    checkScan(expression, page);
    return 0;
}

