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
#include <algorithm>
#include <cstring>
#include <string_view>

#include "helpfile/page_markup.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr std::int64_t MAX_PAGE_BYTES = 64 * 1024 * 1024;
// Line ends (an LF, or a CR not followed by LF): a page has one line more.
inline constexpr std::int64_t MAX_PAGE_LINE_ENDS = 4 * 1024 * 1024;
// Span starts (DLE bytes): every link and anchor begins with one.
inline constexpr std::int64_t MAX_PAGE_SPANS = 1024 * 1024;

// Whether a page of these bytes stays within the caps.  Counts bounds of the
// lines and spans the page model will build, in one pass over the bytes.
inline bool pageWithinLimits(std::string_view page) {
    if (std::int64_t(page.size()) > MAX_PAGE_BYTES) return false;
    // Every line end and span start is a byte of its own: a page no longer
    // than the smaller cap cannot pass either, and costs no pass.
    if (std::int64_t(page.size()) <= std::min(MAX_PAGE_LINE_ENDS, MAX_PAGE_SPANS)) return true;
    std::int64_t lineEnds = 0;
    std::int64_t spans = 0;
    const std::size_t size = page.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: LFs, CRs whose next byte is no LF, DLEs.
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i dle = _mm_set1_epi8(char(MARKUP_SPAN_START));
    for (; i + 16 < size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const auto lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const auto dles = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, dle)));
        // The byte after the block's last one is inside the page (i + 16 < size).
        const unsigned nextIsLf = (lfs >> 1) | (bytes[i + 16] == 10 ? 0x8000u : 0u);
        // The masks are sparse in text: clearing bit by bit beats a
        // population count the processor may lack.
        for (unsigned m = lfs | (crs & ~nextIsLf); m != 0; m &= m - 1) ++lineEnds;
        for (unsigned m = dles; m != 0; m &= m - 1) ++spans;
    }
#endif
    for (; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c >= 32) continue;
        if (c == 10 || (c == 13 && (i + 1 == size || bytes[i + 1] != 10)))
            ++lineEnds;
        else if (c == MARKUP_SPAN_START)
            ++spans;
    }
    return lineEnds <= MAX_PAGE_LINE_ENDS && spans <= MAX_PAGE_SPANS;
}
