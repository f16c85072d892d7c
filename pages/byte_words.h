// Word-at-a-time byte tests: eight bytes of a page are tested at once, since
// most of a page is ordinary text and the scans over it (splitting lines,
// finding links, searching) decide how fast a page loads and is searched.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr std::uint64_t BYTE_ONES = 0x0101010101010101ull;   // 1 in every byte
inline constexpr std::uint64_t BYTE_HIGHS = 0x8080808080808080ull;  // the high bit of every byte

// Eight bytes from `p`, whatever its alignment.
inline std::uint64_t loadWord(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The high bit set in every byte of `word` below 32, the only bytes the
// markup acts on (the markup bytes, TAB, 27 and the line ends).  Exact up to
// the first such byte; a borrow may flag bytes after it, which no scan
// trusts.
inline std::uint64_t controlBytes(std::uint64_t word) { return (word - BYTE_ONES * 32) & ~word & BYTE_HIGHS; }
