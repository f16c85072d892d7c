// The largest page the viewer takes in, whether from the help file or from a
// text file.  A page costs its bytes plus four bytes per line and a
// link-table entry (48 bytes) per span, so a small page of nothing but
// span starts would cost fifty times its size; these caps keep a page at
// the limit to about 130 MB, and the two pages alive while one replaces the
// other well under 512 MB.  The manual's pages are a few kilobytes; the
// line cap admits a page of 50 MB of ordinary text (some 1.2 million
// lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "helpfile/page_markup.h"

inline constexpr std::int64_t MAX_PAGE_BYTES = 64 * 1024 * 1024;
// Line ends (an LF, or a CR not followed by LF): a page has one line more.
inline constexpr std::int64_t MAX_PAGE_LINE_ENDS = 4 * 1024 * 1024;
// Span starts (DLE bytes): every link and anchor begins with one.
inline constexpr std::int64_t MAX_PAGE_SPANS = 1024 * 1024;

// Whether a page of these bytes stays within the caps.  Counts bounds of the
// lines and spans the page model will build, in one pass over the bytes.
inline bool pageWithinLimits(std::string_view page) {
    if (std::int64_t(page.size()) > MAX_PAGE_BYTES) return false;
    std::int64_t lineEnds = 0;
    std::int64_t spans = 0;
    const std::size_t size = page.size();
    for (std::size_t i = 0; i < size; ++i) {
        // Eight bytes at a time while none of them is below 32.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, page.data() + i, 8);
            if (((word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        if (i >= size) break;
        const auto c = static_cast<unsigned char>(page[i]);
        if (c >= 32) continue;
        if (c == 10 || (c == 13 && (i + 1 == size || page[i + 1] != 10))) ++lineEnds;
        else if (c == MARKUP_SPAN_START) ++spans;
    }
    return lineEnds <= MAX_PAGE_LINE_ENDS && spans <= MAX_PAGE_SPANS;
}
