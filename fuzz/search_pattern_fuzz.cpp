// A search as the user types it, over a page: the input's first line is
// the text (up to the find bar's 256 bytes), the rest the page.  The text
// is taken as a regular expression and as plain text.  Besides the
// sanitizers, the target checks what the view relies on: the page scan
// finds in each line exactly what a search of that line alone finds (the
// scan passes over runs of lines an expression cannot match, which must
// never lose a match), the matches of a line stand in order, none empty or
// overlapping or past the line's width, and a row's matches are those of
// its line that touch its columns.
#include "pages/text_document.h"
#include "pages/text_search.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t TEXT_MAX = 256;
constexpr int LINES_EXAMINED = 64;  // so that a page of many lines costs time in proportion to its bytes

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

struct Hit {
    std::int32_t line, column, width;
    bool operator==(const Hit&) const = default;
};

void checkSearch(const SearchText& search, const TextDocument& document, std::string_view page) {
    if (search.invalid() && search.error.empty()) fault("an invalid expression says nothing");
    std::string scratch;
    std::vector<Hit> scanned;
    scanPage(
        page, search,
        [&](const PageHit& hit) {
            scanned.push_back({hit.line, hit.range.column, hit.range.width});
            return true;
        },
        &scratch);

    std::vector<Hit> lineByLine;
    std::vector<ColumnRange> ranges, row;
    const int lines = std::min<int>(int(document.lines.size()), LINES_EXAMINED);
    for (int n = 0; n < int(document.lines.size()); ++n) {
        const std::string_view bytes = document.lines[std::size_t(n)].bytes();
        lineMatches(search, bytes, &ranges, &scratch);
        std::int32_t end = 0;
        for (const ColumnRange& r : ranges) {
            if (r.width < 1 || r.column < end) fault("matches empty, overlapping or out of order");
            end = r.column + r.width;
            lineByLine.push_back({n, r.column, r.width});
        }
        if (n >= lines) continue;
        shownCharacters(bytes, false, &scratch);
        if (end > shownColumn(scratch, scratch.size())) fault("a match past the line's end");
        for (const std::int32_t from : {0, 5, 80}) {
            matchesInColumns(search, bytes, from, from + 40, &row, &scratch);
            std::vector<ColumnRange> want;
            for (const ColumnRange& r : ranges)
                if (r.column < from + 40 && r.column + r.width > from) want.push_back(r);
            if (row.size() != want.size()) fault("a row's matches are not its line's");
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i].column != want[i].column || row[i].width != want[i].width)
                    fault("a row's matches are not its line's");
        }
    }
    if (scanned != lineByLine) fault("the page scan and the line search disagree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view typed = input.substr(0, std::min({newline, input.size(), TEXT_MAX}));
    const std::string_view page = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    if (page.size() > std::size_t(INT32_MAX)) return 0;

    static TextDocument document;
    if (!allocateDocument(&document, std::int32_t(page.size()))) return 0;
    if (!page.empty()) std::memcpy(document.text.get(), page.data(), page.size());
    if (!splitLines(&document)) return 0;

    checkSearch(makeSearchText(typed, true), document, page);
    checkSearch(makeSearchText(typed, false), document, page);
    return 0;
}
