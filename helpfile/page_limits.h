// The largest page the viewer takes in, whether from the help file or from a
// text file.  A page costs its bytes plus four bytes per line and a
// link-table entry (48 bytes) per span, so a small page of nothing but
// span starts would cost fifty times its size; these caps keep a page at
// the limit to about 130 MB, and the two pages alive while one replaces the
// other, beside the viewer's cache of pages left (256 MB at most), under
// 512 MB.  The manual's pages are a few kilobytes; the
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
// Not in the Windows build: GCC there does not keep 32-byte vectors that it
// spills to the stack aligned (GCC bug 54412), and an unoptimised build
// spills the lanes handed to `total`.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define DRAVIK_AVX2_LIMITS 1
#include <immintrin.h>
#endif

inline constexpr std::int64_t MAX_PAGE_BYTES = 64 * 1024 * 1024;
// Line ends (an LF, or a CR not followed by LF): a page has one line more.
inline constexpr std::int64_t MAX_PAGE_LINE_ENDS = 4 * 1024 * 1024;
// Span starts (DLE bytes): every link and anchor begins with one.
inline constexpr std::int64_t MAX_PAGE_SPANS = 1024 * 1024;

#if defined(DRAVIK_AVX2_LIMITS)
// The line ends and span starts of bytes[0, size - 1), 32 bytes a round with
// AVX2, counted as the SSE2 loop below counts them (reading one byte past
// each round, so `size` - 1 bytes at most are counted); returns how many
// bytes it counted.
__attribute__((target("avx2"))) inline std::size_t countLimitBytesAvx2(const unsigned char* bytes, std::size_t size,
                                                                       std::int64_t* lineEnds, std::int64_t* spans) {
    const __m256i lf = _mm256_set1_epi8(10);
    const __m256i cr = _mm256_set1_epi8(13);
    const __m256i dle = _mm256_set1_epi8(char(MARKUP_SPAN_START));
    const __m256i zero = _mm256_setzero_si256();
    const auto total = [&](__m256i lanes) __attribute__((target("avx2"))) {
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        return std::int64_t(_mm256_extract_epi64(sums, 0)) + std::int64_t(_mm256_extract_epi64(sums, 1)) +
               std::int64_t(_mm256_extract_epi64(sums, 2)) + std::int64_t(_mm256_extract_epi64(sums, 3));
    };
    std::size_t i = 0;
    while (i + 32 < size) {
        __m256i lineLanes = zero;
        __m256i spanLanes = zero;
        for (int round = 0; round < 255 && i + 32 < size; ++round, i += 32) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 1));
            const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(block, cr));
            lineLanes = _mm256_sub_epi8(lineLanes, _mm256_or_si256(_mm256_cmpeq_epi8(block, lf), loneCr));
            spanLanes = _mm256_sub_epi8(spanLanes, _mm256_cmpeq_epi8(block, dle));
        }
        *lineEnds += total(lineLanes);
        *spans += total(spanLanes);
    }
    return i;
}

inline bool limitsHaveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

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
#if defined(DRAVIK_AVX2_LIMITS)
    if (limitsHaveAvx2()) i = countLimitBytesAvx2(bytes, size, &lineEnds, &spans);
#endif
#if defined(__SSE2__)
    // Sixteen bytes at a time, counted in byte lanes with no branch: LFs,
    // CRs whose next byte (read from one byte further on) is no LF, DLEs.
    // A lane holds at most 255 before the lanes are summed into the totals.
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i dle = _mm_set1_epi8(char(MARKUP_SPAN_START));
    const __m128i zero = _mm_setzero_si128();
    const auto total = [&](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return std::int64_t(_mm_cvtsi128_si32(sums)) + std::int64_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    while (i + 16 < size) {
        __m128i lineLanes = zero;
        __m128i spanLanes = zero;
        for (int round = 0; round < 255 && i + 16 < size; ++round, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
            const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(block, cr));
            // A matching lane is all ones, -1: subtracting it counts one.
            lineLanes = _mm_sub_epi8(lineLanes, _mm_or_si128(_mm_cmpeq_epi8(block, lf), loneCr));
            spanLanes = _mm_sub_epi8(spanLanes, _mm_cmpeq_epi8(block, dle));
        }
        lineEnds += total(lineLanes);
        spans += total(spanLanes);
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
