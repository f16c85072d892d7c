// The raw look of a page scan: the lines it hands on must be every line a
// match stands in, where the raw bytes and the shown text differ most, at
// each width the look can go and wherever the markup falls in its blocks.
// A page scan (which takes the look) must find what the line search finds.
#include "pages/raw_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Hits = std::vector<std::pair<int, int>>;  // line, column

Hits scanned(std::string_view page, const SearchText& search) {
    Hits hits;
    std::string scratch;
    scanPage(
        page, search,
        [&](const PageHit& hit) {
            hits.push_back({hit.line, hit.range.column});
            return true;
        },
        &scratch);
    return hits;
}

constexpr RawLookWidth WIDTHS[] = {RawLookWidth::Widest, RawLookWidth::Sixteen, RawLookWidth::OneByte};

std::vector<std::int32_t> handedOn(const std::string& page, const SearchText& search, RawLookWidth width) {
    std::vector<std::int32_t> lines;
    forEachCandidateLine(
        page, search,
        [&](std::size_t lineStart, std::int32_t line) {
            lines.push_back(line);
            return std::min(page.find_first_of("\r\n", lineStart), page.size());
        },
        [](std::size_t) { return true; }, width);
    return lines;
}

TEST(RawCandidates, TheScanFindsWhatTheRawBytesHide) {
    struct Case {
        const char* what;
        std::string page;
        const char* typed;
        Hits hits;
    };
    // Lines before the match, so that line numbers are checked as well; the
    // padding is longer than a block of the vector look.
    const std::string before = "no match on this line at all here\r\nnor here\n";
    const Case cases[] = {
        {"across a colour pair", before + "a zeb\x1b\x8craf\x1b\x80ish", "zebrafish", {{2, 2}}},
        {"across the edges of a link", before + "\x10T\x02zebra\x17" "fish", "zebrafish", {{2, 0}}},
        {"a link's hidden target holds the text", before + "see \x10zebrafish\x02" "fish\x17", "zebrafish", {}},
        {"the text around a hidden target", before + "zebra\x10target\x02" "fish\x17", "zebrafish", {{2, 0}}},
        {"an anchor's name between the letters", before + "zeb\x10\x1d" "anchor\x17rafish", "zebrafish", {{2, 0}}},
        {"capitals fold", before + "x ZebraFISH", "zebrafish", {{2, 2}}},
        {"capitals fold across markup", before + "x ZEB\x1b\x8cRAFISH", "zebrafish", {{2, 2}}},
        {"a capital in the text makes the case count", before + "zebrafish Zebrafish", "Zebrafish", {{2, 10}}},
        {"a literal pair starts the match", before + "\x1bzebrafish", "zebrafish", {{2, 0}}},
        {"a literal pair inside the match", before + "zeb\x1brafish", "zebrafish", {{2, 0}}},
        {"a literal pair of a capital", before + "zeb\x1bRafish", "zebrafish", {{2, 0}}},
        {"a TAB before the match", before + "\t\x1b\tzebrafish", "zebrafish", {{2, 4}}},
        {"a literal LF joins two raw lines", before + "zebra\x1b\nfish", "zebra\x1b", {}},
        {"the text cut by a line end", before + "zebra\r\nfish", "zebrafish", {}},
        {"after a literal CR the line goes on", "a\x1b\rb zebrafish\nzebrafish", "zebrafish", {{0, 4}, {1, 0}}},
        {"many on a line and on the next", before + "zebrafishzebrafish\r\n zebrafish", "zebrafish",
         {{2, 0}, {2, 9}, {3, 1}}},
        {"at the very end of the page", before + "zebrafis", "zebrafish", {}},
    };
    for (const Case& c : cases) {
        const SearchText search = makeSearchText(c.typed);
        EXPECT_EQ(scanned(c.page, search), c.hits) << c.what;
        // The same with the first line longer by 0 to 40 bytes and a line
        // of text after, so that the markup falls on every byte of a block
        // and the vectors reach it.
        for (std::size_t shift = 0; shift <= 40; ++shift) {
            const std::string page = std::string(shift, '-') + c.page + "\r\n" + std::string(80, '.');
            for (const RawLookWidth width : WIDTHS) {
                const std::vector<std::int32_t> lines = handedOn(page, search, width);
                for (const auto& [line, column] : c.hits)
                    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                        << c.what << ", shifted by " << shift << ", width " << int(width) << ": line " << line;
            }
        }
    }
}

TEST(RawCandidates, HandsOnOnlyLinesThatMayHoldAMatch) {
    // Markup without a prefix of the text before it rules a line out, even
    // where the byte or the two bytes before it stand in the text, as does
    // the rarest pair standing with the rest of the text not there.
    const std::string page = "the \x1b\x8cvalue\x1b\x80 ze\n"
                             "zebra\x1b\x8c" "fish\n"
                             "a \x10T\x02link\x17 zebrafish\n"
                             "zeb ze zebrafis\n"
                             "of \x1b\x8cthe\x1b\x80 fish is\x1b\x80 \x10T\x02red\x17 zebras\x1b\x8c\n";
    for (const RawLookWidth width : WIDTHS)
        EXPECT_EQ(handedOn(page, makeSearchText("zebrafish"), width), (std::vector<std::int32_t>{1, 2}))
            << "width " << int(width);
}

TEST(RawCandidates, AppliesOnlyToPlainTextOfShownBytes) {
    EXPECT_TRUE(rawCandidatesApply(makeSearchText("ab")));
    EXPECT_FALSE(rawCandidatesApply(makeSearchText("a")));
    EXPECT_FALSE(rawCandidatesApply(makeSearchText("a\tb")));
    EXPECT_FALSE(rawCandidatesApply(makeSearchText("ab", true)));
}

}  // namespace
