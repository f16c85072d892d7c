// The raw look goes 32 bytes at a time where the processor has AVX2, else
// sixteen where it has SSE2: one mask flags the markup bytes that may hold a
// match (after bytes that may end a prefix of the text) and the places where
// a rare pair of the text's bytes stands (in either case where letters
// fold); only the flagged bytes are looked at one by one.  Line ends are
// counted only up to a line handed on.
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
// Not in the Windows build: GCC there does not keep 32-byte vectors that
// it spills to the stack aligned (GCC bug 54412).
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define DRAVIK_RAW_LOOK_AVX2 1
#include <immintrin.h>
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
constexpr unsigned char CASE_BIT = 0x20;  // set in a-z, clear in A-Z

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
                  const std::function<std::size_t(std::size_t, std::int32_t)>& onLine, RawLookWidth width)
        : bytes_(reinterpret_cast<const unsigned char*>(page.data())), size_(page.size()), text_(search.needle),
          fold_(!search.exactCase), pairAt_(rarePairOffset(text_)), kernel_(kernelFor(width)), onLine_(onLine) {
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
        // The vector looks compare the bytes before a markup byte with the
        // 32 bit set where case does not count: a letter of either case
        // then stands once, and other bytes may only be flagged in vain.
        std::array<bool, 256> vectorEnds{};
        for (std::size_t k = 0; k + 1 < text_.size(); ++k)
            vectorEnds[static_cast<unsigned char>(text_[k]) | foldBit()] = true;
        for (unsigned c = 0; c < 256; ++c)
            if (vectorEnds[c] && prefixEndCount_++ < MAX_VECTOR_PREFIX_ENDS) prefixEnds_[prefixEndCount_ - 1] = static_cast<unsigned char>(c);
        const auto first = static_cast<unsigned char>(text_[0]);
        textFirst_[0] = first;
        textFirst_[1] = fold_ && first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
        setVectors();
    }

    void run(const std::function<bool(std::size_t)>& worked) {
        std::size_t pos = 0;
        std::size_t unworked = 0;
        while (pos < size_) {
            const Block block = nextBlock(pos, std::min(size_, pos + WORK_STEP));
            std::size_t next = block.at + block.width;
            unworked += next - pos;
            std::uint32_t mask = block.mask;
            while (mask != 0) {
                const std::size_t i = block.at + std::size_t(std::countr_zero(mask));
                mask &= mask - 1;
                const std::size_t resume = atFlagged(i);
                if (resume == STOP) return;
                if (resume != 0) {
                    next = resume;
                    break;
                }
            }
            pos = next;
            if (unworked >= WORK_STEP) {
                if (!worked(unworked)) return;
                unworked = 0;
            }
        }
    }

private:
    enum class Kernel { Bytes, Sse2, Avx2 };

    static Kernel kernelFor(RawLookWidth width) {
#if defined(DRAVIK_RAW_LOOK_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (width == RawLookWidth::Widest && avx2) return Kernel::Avx2;
#endif
#if defined(__SSE2__)
        if (width != RawLookWidth::OneByte) return Kernel::Sse2;
#endif
        (void)width;
        return Kernel::Bytes;
    }

    unsigned char foldBit() const { return fold_ ? CASE_BIT : 0; }
    unsigned char fold(unsigned char c) const { return fold_ ? asciiLower(c) : c; }

    bool pairAt(std::size_t i) const {
        return i + 1 < size_ && fold(bytes_[i]) == pairSmall_[0] && fold(bytes_[i + 1]) == pairSmall_[1];
    }

    // Bytes from `at` on, `width` of them, of which those in `mask` (bit j
    // for byte at + j) are flagged.
    struct Block {
        std::size_t at;
        std::size_t width;
        std::uint32_t mask;
    };

    // The first block from `pos` on with a flagged byte, looked for up to
    // `stop`; a block without one there ends at or past `stop`.
    Block nextBlock(std::size_t pos, std::size_t stop) const {
        Block block{pos, 0, 0};
#if defined(DRAVIK_RAW_LOOK_AVX2)
        if (kernel_ == Kernel::Avx2) block = wideBlocks(pos, stop);
#endif
#if defined(__SSE2__)
        if (kernel_ == Kernel::Sse2) block = vectorBlocks(pos, stop);
#endif
        if (block.mask != 0 || block.at >= stop) return block;
        // Where no vector fits (the first bytes, the last ones), or without
        // one: every markup byte and every start of the pair.
        const std::size_t count = std::min(BLOCK, size_ - block.at);
        return {block.at, count, byteFlags(block.at, count)};
    }

    std::uint32_t byteFlags(std::size_t pos, std::size_t count) const {
        std::uint32_t mask = 0;
        for (std::size_t j = 0; j < count; ++j)
            if (FLAGGED_BYTE[bytes_[pos + j]] || pairAt(pos + j)) mask |= 1u << j;
        return mask;
    }

#if defined(__SSE2__)
    Block vectorBlocks(std::size_t pos, std::size_t stop) const {
        for (; pos < stop && pos > 0 && pos + BLOCK < size_; pos += BLOCK)
            if (const std::uint32_t mask = vectorFlags(bytes_ + pos)) return {pos, BLOCK, mask};
        return {pos, 0, 0};
    }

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
        if (prefixEndCount_ <= MAX_VECTOR_PREFIX_ENDS && _mm_movemask_epi8(markup) != 0) {
            __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            if (fold_) before = _mm_or_si128(before, v_.caseBit);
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
        __m128i escape, spanStart, linkText, anchorName, spanEnd, caseBit;
        __m128i first[2], pairSmall[2], pairOther[2];
        __m128i prefixEnds[MAX_VECTOR_PREFIX_ENDS];
    };
    void setSse2Vectors() {
        const auto all = [](unsigned char c) { return _mm_set1_epi8(char(c)); };
        v_.escape = all(MARKUP_ESCAPE);
        v_.spanStart = all(MARKUP_SPAN_START);
        v_.linkText = all(MARKUP_LINK_TEXT);
        v_.anchorName = all(MARKUP_ANCHOR_NAME);
        v_.spanEnd = all(MARKUP_SPAN_END);
        v_.caseBit = all(CASE_BIT);
        for (int k = 0; k < 2; ++k) {
            v_.first[k] = all(textFirst_[k]);
            v_.pairSmall[k] = all(pairSmall_[k]);
            v_.pairOther[k] = all(pairOther_[k]);
        }
        for (std::size_t k = 0; k < std::min(prefixEndCount_, MAX_VECTOR_PREFIX_ENDS); ++k) v_.prefixEnds[k] = all(prefixEnds_[k]);
    }
    Vectors v_{};
#else
    void setSse2Vectors() {}
#endif

#if defined(DRAVIK_RAW_LOOK_AVX2)
    // The lanes wideBlocks takes its bytes from, 32 bytes each.
    enum Lane { ESCAPE, SPAN_START, LINK_TEXT, ANCHOR_NAME, SPAN_END, FOLD, FIRST, PAIR_FIRST, PAIR_SECOND,
                LOW_NIBBLE, ONE, TOP_BIT, LOW_CLASSES, HIGH_CLASSES, LANE_COUNT };
    static constexpr std::size_t WIDE = 32;

    // 32 bytes at a time, reading from p - 2 to p + 32.  A markup byte is
    // flagged where the two bytes before it may end a prefix of the text,
    // or where it is a 27 whose operand may start the text.  Which places
    // of the text a byte may stand in is a class mask, bit k - 1 for the
    // text's kth byte (bit 7 for the 8th and later), looked up by each
    // nibble of the byte (folded where case does not count): a prefix of k
    // bytes ends before the markup when the byte before it has bit k - 1
    // and, for k > 1, the byte before that bit k - 2.  Bits 0 to 6 stand
    // each for one byte and so are exact; bit 7 may stand for several, and
    // then flags in vain.
    __attribute__((target("avx2"))) Block wideBlocks(std::size_t pos, std::size_t stop) const {
        const auto lane = [this](Lane k) __attribute__((target("avx2"))) {
            return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes_[k].data()));
        };
        const auto load = [this](std::size_t at) __attribute__((target("avx2"))) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes_ + at));
        };
        const __m256i fold = lane(FOLD), nibble = lane(LOW_NIBBLE);
        const __m256i lowClasses = lane(LOW_CLASSES), highClasses = lane(HIGH_CLASSES);
        const auto classes = [&](__m256i bytes) __attribute__((target("avx2"))) {
            bytes = _mm256_or_si256(bytes, fold);
            const __m256i low = _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(bytes, nibble));
            const __m256i high = _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
            return _mm256_and_si256(low, high);
        };
        const auto eq = [&](__m256i a, __m256i b) __attribute__((target("avx2"))) { return _mm256_cmpeq_epi8(a, b); };
        const auto folded = [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
            return _mm256_cmpeq_epi8(_mm256_or_si256(a, fold), b);
        };
        for (; pos < stop && pos >= 2 && pos + WIDE < size_; pos += WIDE) {
            const __m256i block = load(pos);
            const __m256i after = load(pos + 1);
            const __m256i escape = eq(block, lane(ESCAPE));
            __m256i markup = _mm256_or_si256(escape, eq(block, lane(SPAN_START)));
            markup = _mm256_or_si256(markup, _mm256_or_si256(eq(block, lane(LINK_TEXT)), eq(block, lane(ANCHOR_NAME))));
            markup = _mm256_or_si256(markup, eq(block, lane(SPAN_END)));
            __m256i hits = _mm256_and_si256(folded(block, lane(PAIR_FIRST)), folded(after, lane(PAIR_SECOND)));
            {
                const __m256i last = classes(load(pos - 1));
                const __m256i before = classes(load(pos - 2));
                // Bit k - 1 of `before` moved to bit k, bit 7 kept, and bit
                // 0 set: a prefix of one byte asks nothing of the byte before.
                const __m256i carried = _mm256_or_si256(_mm256_or_si256(_mm256_add_epi8(before, before),
                                                                        _mm256_and_si256(before, lane(TOP_BIT))),
                                                        lane(ONE));
                const __m256i noPrefix = eq(_mm256_and_si256(last, carried), _mm256_setzero_si256());
                const __m256i operand = _mm256_and_si256(escape, folded(after, lane(FIRST)));
                hits = _mm256_or_si256(hits, _mm256_or_si256(_mm256_andnot_si256(noPrefix, markup), operand));
            }
            if (const auto mask = std::uint32_t(_mm256_movemask_epi8(hits))) return {pos, WIDE, mask};
        }
        return {pos, 0, 0};
    }

    void setWideLanes() {
        const auto fill = [this](Lane k, unsigned char c) { lanes_[k].fill(c); };
        fill(ESCAPE, MARKUP_ESCAPE);
        fill(SPAN_START, MARKUP_SPAN_START);
        fill(LINK_TEXT, MARKUP_LINK_TEXT);
        fill(ANCHOR_NAME, MARKUP_ANCHOR_NAME);
        fill(SPAN_END, MARKUP_SPAN_END);
        fill(FOLD, foldBit());
        fill(FIRST, static_cast<unsigned char>(text_[0]) | foldBit());
        fill(PAIR_FIRST, pairSmall_[0] | foldBit());
        fill(PAIR_SECOND, pairSmall_[1] | foldBit());
        fill(LOW_NIBBLE, 0x0f);
        fill(ONE, 1);
        fill(TOP_BIT, 0x80);
        // The class tables, the same in both halves (a shuffle looks up
        // within its own sixteen bytes).
        for (std::size_t k = 1; k < text_.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(text_[k - 1]) | foldBit();
            const auto bit = static_cast<unsigned char>(1u << std::min<std::size_t>(k - 1, 7));
            for (const std::size_t half : {0, 16}) {
                lanes_[LOW_CLASSES][half + (c & 15)] |= bit;
                lanes_[HIGH_CLASSES][half + (c >> 4)] |= bit;
            }
        }
    }
    alignas(32) std::array<std::array<unsigned char, WIDE>, LANE_COUNT> lanes_{};
#else
    void setWideLanes() {}
#endif

    void setVectors() {
        setSse2Vectors();
        setWideLanes();
    }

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
    Kernel kernel_;
    unsigned char pairSmall_[2];  // the pair as the text holds it
    unsigned char pairOther_[2];  // and in the other case
    std::array<bool, 256> endsPrefix_{};  // raw bytes that may end a proper prefix of the text
    std::size_t prefixEndCount_ = 0;     // how many bytes the vector look compares with
    unsigned char prefixEnds_[MAX_VECTOR_PREFIX_ENDS] = {};  // the first of them
    unsigned char textFirst_[2] = {};    // the text's first byte in both cases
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
                          const std::function<bool(std::size_t)>& worked, RawLookWidth width) {
    if (!rawCandidatesApply(search)) return;
    CandidateScan(page, search, onLine, width).run(worked);
}
