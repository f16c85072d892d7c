// The largest page the viewer takes in, whether from the help file or from a
// text file.  A page costs its bytes plus a line-table row (48 bytes) per
// line and a link-table row (56 bytes) per span, so a small page of nothing
// but line ends or span starts would cost fifty times its size; these caps
// keep a page at the limit to about 170 MB, and the two pages alive while
// one replaces the other well under 512 MB.  The manual's pages are a few
// kilobytes: the caps are far above anything a manual needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "helpfile/page_markup.h"

inline constexpr std::int64_t MAX_PAGE_BYTES = 64 * 1024 * 1024;
// Line ends (an LF, or a CR not followed by LF): a page has one line more.
inline constexpr std::int64_t MAX_PAGE_LINE_ENDS = 1024 * 1024;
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
        const auto c = static_cast<unsigned char>(page[i]);
        if (c >= 32) continue;
        if (c == 10 || (c == 13 && (i + 1 == size || page[i + 1] != 10))) ++lineEnds;
        else if (c == MARKUP_SPAN_START) ++spans;
    }
    return lineEnds <= MAX_PAGE_LINE_ENDS && spans <= MAX_PAGE_SPANS;
}
