// The raw look goes sixteen bytes at a time where the processor has SSE2:
// one mask flags the markup bytes that may hold a match (after a byte that
// may end a prefix of the text) and the places where a rare pair of the
// text's bytes stands (in either case where letters fold); only the flagged
// bytes are looked at one by one.  Line ends are counted only up to a line
// handed on.
#include "pages/raw_candidates.h"

#include "helpfile/ascii_case.h"
#include "helpfile/page_markup.h"
#include "pages/raw_prefilter.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr std::size_t BLOCK = 16;
constexpr std::size_t WORK_STEP = 64 * 1024;  // bytes looked at between reports to `worked`
constexpr std::size_t STOP = SIZE_MAX;
// Past this many bytes that may end a prefix of the text, the vector look
// flags every markup byte rather than compare against each.
constexpr std::size_t MAX_VECTOR_PREFIX_ENDS = 16;

// The markup bytes.
constexpr std::array<bool, 256> FLAGGED_BYTE = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {MARKUP_ESCAPE, MARKUP_SPAN_START, MARKUP_LINK_TEXT, MARKUP_ANCHOR_NAME,
                                  MARKUP_SPAN_END})
        table[c] = true;
    return table;
}();

class CandidateScan {
public:
    CandidateScan(std::string_view page, const SearchText& search,
                  const std::function<std::size_t(std::size_t, std::int32_t)>& onLine)
        : bytes_(reinterpret_cast<const unsigned char*>(page.data())), size_(page.size()), text_(search.needle),
          fold_(!search.exactCase), pairAt_(rarePairOffset(text_)), onLine_(onLine) {
        for (int k = 0; k < 2; ++k) {
            const auto c = static_cast<unsigned char>(text_[pairAt_ + std::size_t(k)]);
            pairSmall_[k] = c;
            pairOther_[k] = fold_ && c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
        }
        for (std::size_t k = 0; k + 1 < text_.size(); ++k) {
            const auto c = static_cast<unsigned char>(text_[k]);
            endsPrefix_[c] = true;
            if (fold_ && c >= 'a' && c <= 'z') endsPrefix_[c - 'a' + 'A'] = true;
        }
        for (unsigned c = 0; c < 256; ++c)
            if (endsPrefix_[c] && prefixEndCount_++ < MAX_VECTOR_PREFIX_ENDS) prefixEnds_[prefixEndCount_ - 1] = static_cast<unsigned char>(c);
        const auto first = static_cast<unsigned char>(text_[0]);
        textFirst_[0] = first;
        textFirst_[1] = fold_ && first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
        setVectors();
    }

    void run(const std::function<bool(std::size_t)>& worked) {
        std::size_t pos = 0;
        std::size_t unworked = 0;
        while (pos < size_) {
            const std::size_t block = std::min(BLOCK, size_ - pos);
            std::uint32_t mask = flags(pos, block);
            std::size_t next = pos + block;
            while (mask != 0) {
                const std::size_t i = pos + std::size_t(std::countr_zero(mask));
                mask &= mask - 1;
                const std::size_t resume = atFlagged(i);
                if (resume == STOP) return;
                if (resume != 0) {
                    next = resume;
                    break;
                }
            }
            unworked += block;
            pos = next;
            if (unworked >= WORK_STEP) {
                if (!worked(unworked)) return;
                unworked = 0;
            }
        }
    }

private:
    unsigned char fold(unsigned char c) const { return fold_ ? asciiLower(c) : c; }

    bool pairAt(std::size_t i) const {
        return i + 1 < size_ && fold(bytes_[i]) == pairSmall_[0] && fold(bytes_[i + 1]) == pairSmall_[1];
    }

    // Bit j set when byte pos + j is markup or starts the pair (the vector
    // look leaves out markup that cannot hold a match).
    std::uint32_t flags(std::size_t pos, std::size_t count) const {
#if defined(__SSE2__)
        if (count == BLOCK && pos > 0 && pos + BLOCK < size_) return vectorFlags(bytes_ + pos);
#endif
        std::uint32_t mask = 0;
        for (std::size_t j = 0; j < count; ++j)
            if (FLAGGED_BYTE[bytes_[pos + j]] || pairAt(pos + j)) mask |= 1u << j;
        return mask;
    }

#if defined(__SSE2__)
    // Reads from p - 1 to p + 16: a markup byte is flagged only where the
    // byte before it may end a prefix of the text (when few bytes can), or
    // where it is a 27 whose operand may start the text; the pair's second
    // byte may be the next block's first.
    std::uint32_t vectorFlags(const unsigned char* p) const {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const auto eq = [](__m128i v, __m128i c) { return _mm_cmpeq_epi8(v, c); };
        const __m128i escape = eq(block, v_.escape);
        __m128i markup = _mm_or_si128(escape, eq(block, v_.spanStart));
        markup = _mm_or_si128(markup, _mm_or_si128(eq(block, v_.linkText), eq(block, v_.anchorName)));
        markup = _mm_or_si128(markup, eq(block, v_.spanEnd));
        if (prefixEndCount_ <= MAX_VECTOR_PREFIX_ENDS) {
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            __m128i mayEnd = _mm_and_si128(escape, _mm_or_si128(eq(after, v_.first[0]), eq(after, v_.first[1])));
            for (std::size_t k = 0; k < prefixEndCount_; ++k) mayEnd = _mm_or_si128(mayEnd, eq(before, v_.prefixEnds[k]));
            markup = _mm_and_si128(markup, mayEnd);
        }
        __m128i hits = markup;
        const __m128i first = _mm_or_si128(eq(block, v_.pairSmall[0]), eq(block, v_.pairOther[0]));
        const __m128i second = _mm_or_si128(eq(after, v_.pairSmall[1]), eq(after, v_.pairOther[1]));
        hits = _mm_or_si128(hits, _mm_and_si128(first, second));
        return std::uint32_t(_mm_movemask_epi8(hits));
    }

    // The bytes vectorFlags compares with, each in all sixteen lanes.
    struct Vectors {
        __m128i escape, spanStart, linkText, anchorName, spanEnd;
        __m128i first[2], pairSmall[2], pairOther[2];
        __m128i prefixEnds[MAX_VECTOR_PREFIX_ENDS];
    };
    void setVectors() {
        const auto all = [](unsigned char c) { return _mm_set1_epi8(char(c)); };
        v_.escape = all(MARKUP_ESCAPE);
        v_.spanStart = all(MARKUP_SPAN_START);
        v_.linkText = all(MARKUP_LINK_TEXT);
        v_.anchorName = all(MARKUP_ANCHOR_NAME);
        v_.spanEnd = all(MARKUP_SPAN_END);
        for (int k = 0; k < 2; ++k) {
            v_.first[k] = all(textFirst_[k]);
            v_.pairSmall[k] = all(pairSmall_[k]);
            v_.pairOther[k] = all(pairOther_[k]);
        }
        for (std::size_t k = 0; k < std::min(prefixEndCount_, MAX_VECTOR_PREFIX_ENDS); ++k) v_.prefixEnds[k] = all(prefixEnds_[k]);
    }
    Vectors v_{};
#else
    void setVectors() {}
#endif

    bool rawEquals(std::size_t at, std::size_t length) const {
        for (std::size_t k = 0; k < length; ++k)
            if (fold(bytes_[at + k]) != static_cast<unsigned char>(text_[k])) return false;
        return true;
    }

    // Whether a match may hold the markup byte at `m` as its first markup:
    // it starts with the operand of a 27 there, or the shown bytes just
    // before `m` are a prefix of the text.
    bool mayCrossMarkup(std::size_t m) const {
        if (bytes_[m] == MARKUP_ESCAPE && m + 1 < size_ && fold(bytes_[m + 1]) == static_cast<unsigned char>(text_[0]))
            return true;
        // A prefix that would run back over a line end fails to compare.
        if (m == 0 || !endsPrefix_[bytes_[m - 1]]) return false;
        const std::size_t before = std::min(m, text_.size() - 1);
        for (std::size_t k = 1; k <= before; ++k)
            if (fold(bytes_[m - 1]) == static_cast<unsigned char>(text_[k - 1]) && rawEquals(m - k, k)) return true;
        return false;
    }

    // Lines are counted only up to a line handed on: a page without one
    // is never split into lines at all.
    void countLinesTo(std::size_t i) {
        for (; counted_ < i; ++counted_)
            if (bytes_[counted_] == CR || bytes_[counted_] == LF) atLineEnd(counted_);
    }

    // A line break: a CR or LF not after a 27; an LF after a breaking CR
    // ends the same line.
    void atLineEnd(std::size_t i) {
        if (i > 0 && bytes_[i - 1] == MARKUP_ESCAPE) return;
        const bool secondOfPair = bytes_[i] == LF && i > 0 && bytes_[i - 1] == CR && !(i > 1 && bytes_[i - 2] == MARKUP_ESCAPE);
        if (!secondOfPair) ++line_;
        lineStart_ = i + 1;
    }

    // Looks at a flagged byte: 0 to go on, else where to go on from (the
    // end of a line handed on) or STOP.
    std::size_t atFlagged(std::size_t i) {
        if (FLAGGED_BYTE[bytes_[i]]) {
            if (!mayCrossMarkup(i)) return 0;
        } else if (i < pairAt_ || i - pairAt_ + text_.size() > size_ || !rawEquals(i - pairAt_, text_.size())) {
            return 0;
        }
        countLinesTo(i);
        const std::size_t resume = onLine_(lineStart_, line_);
        if (resume == STOP) return STOP;
        counted_ = std::max(resume, i + 1);  // the line holds no break before it
        return counted_;
    }

    const unsigned char* bytes_;
    std::size_t size_;
    std::string_view text_;
    bool fold_;
    std::size_t pairAt_;  // the pair's first byte in the text
    unsigned char pairSmall_[2];  // the pair as the text holds it
    unsigned char pairOther_[2];  // and in the other case
    std::array<bool, 256> endsPrefix_{};  // raw bytes that may end a proper prefix of the text
    std::size_t prefixEndCount_ = 0;     // how many bytes endsPrefix_ holds
    unsigned char prefixEnds_[MAX_VECTOR_PREFIX_ENDS] = {};  // the first of them
    unsigned char textFirst_[2] = {};    // the text's first byte in both cases  // raw bytes that may end a proper prefix of the text
    const std::function<std::size_t(std::size_t, std::int32_t)>& onLine_;
    std::size_t lineStart_ = 0;
    std::int32_t line_ = 0;
    std::size_t counted_ = 0;  // line ends before it are in line_ and lineStart_
};

}  // namespace

bool rawCandidatesApply(const SearchText& search) {
    if (search.regex || search.needle.size() < 2) return false;
    return std::none_of(search.needle.begin(), search.needle.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32; });
}

void forEachCandidateLine(std::string_view page, const SearchText& search,
                          const std::function<std::size_t(std::size_t, std::int32_t)>& onLine,
                          const std::function<bool(std::size_t)>& worked) {
    if (!rawCandidatesApply(search)) return;
    CandidateScan(page, search, onLine).run(worked);
}
