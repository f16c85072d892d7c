// The list is looked at sixty-four bytes a round: a mask flags where the
// text's first two bytes stand (SSE2 where the processor has it, as every
// x86-64 does), and only a flagged byte is checked further.  A text
// decided stays decided: the flags left in it are passed by.
#include "controls/topic_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool isWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The rank of `name`, which holds `text` first at `at`.
NameRank rankHeld(std::string_view name, std::string_view text, std::size_t at) {
    if (at == 0) return name.size() == text.size() ? RANK_EXACT : RANK_PREFIX;
    for (; at != std::string_view::npos; at = name.find(text, at + 1))
        if (!isWordByte(name[at - 1])) return RANK_WORD;
    return RANK_CONTAINS;
}

// The bit of each byte in a ByteSets word: one of its own for each small
// letter, digit and mark of MARKS (a folded text holds no capitals), and
// OTHER_BYTE for the rest.
constexpr int OTHER_BYTE = 63;
constexpr std::string_view MARKS = " -_.,:;/()'\"+*&#=<>!?[]{}@%";
static_assert(26 + 10 + MARKS.size() == OTHER_BYTE);

constexpr std::array<std::uint8_t, 256> BYTE_BITS = [] {
    std::array<std::uint8_t, 256> bits{};
    bits.fill(OTHER_BYTE);
    for (int c = 0; c < 26; ++c) bits[std::size_t('a' + c)] = std::uint8_t(c);
    for (int d = 0; d < 10; ++d) bits[std::size_t('0' + d)] = std::uint8_t(26 + d);
    for (std::size_t m = 0; m < MARKS.size(); ++m) bits[std::uint8_t(MARKS[m])] = std::uint8_t(36 + m);
    return bits;
}();

std::uint64_t byteBit(char c) { return std::uint64_t(1) << BYTE_BITS[std::uint8_t(c)]; }

// The texts that hold the byte `c`, from the byte sets: a text holds it
// where its set does; it starts with it, or has it after a byte not a
// letter or digit, or only inside words.  Without a branch a text, as
// about half the texts hold a common letter.
std::size_t findHoldersOfByte(const FoldedTextList& list, char c, TextHolder* out) {
    const std::uint64_t bit = byteBit(c);
    std::size_t held = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ByteSets& sets = list.sets[i];
        const NameRank inside = (sets.wordStarts & bit) != 0 ? RANK_WORD : RANK_CONTAINS;
        out[held] = {std::uint32_t(i), list.firstBytes[i] == c ? RANK_PREFIX : inside};
        held += (sets.held & bit) != 0 ? 1 : 0;
    }
    // Read only here, the lengths of the few that start with the byte.
    for (std::size_t k = 0; k < held; ++k)
        if (out[k].rank == RANK_PREFIX && list.length(out[k].index) == 1) out[k].rank = RANK_EXACT;
    return held;
}

constexpr std::size_t ROUND = 64;  // bytes flagged by one mask

// Where a text of one byte, or the first two of a longer one, stand.
struct PairLook {
    char first;
    char second;
    bool pair;  // the text has a second byte

    // Bit k set where at[k] is the first byte and (for a pair) at[k + 1]
    // the second; reads at[0, ROUND + 1).
    std::uint64_t mask(const char* at) const {
#if defined(__SSE2__)
        const __m128i firsts = _mm_set1_epi8(first);
        const __m128i seconds = _mm_set1_epi8(second);
        const auto block = [&](const char* b) {
            __m128i hit = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), firsts);
            if (pair)
                hit = _mm_and_si128(hit,
                                    _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 1)), seconds));
            return std::uint64_t(unsigned(_mm_movemask_epi8(hit)));
        };
        return block(at) | block(at + 16) << 16 | block(at + 32) << 32 | block(at + 48) << 48;
#else
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < ROUND; ++k)
            if (at[k] == first && (!pair || at[k + 1] == second)) bits |= std::uint64_t(1) << k;
        return bits;
#endif
    }
};

// The walk through the list, flag by flag, keeping the text each flag
// falls in.  The first place a text holds the text at decides its rank
// but for RANK_CONTAINS, which a later place after a byte that is not a
// letter or digit makes RANK_WORD; once decided, the rest of the text is
// passed by.
class HolderScan {
public:
    HolderScan(const TextList& list, std::string_view text, TextHolder* out)
        : list_(list), text_(text), out_(out), lastStart_(list.bytes.size() - text.size()) {}

    // Looks at the places `mask` flags, from byte `at` of the list on.
    void visit(std::size_t at, std::uint64_t mask) {
        const std::size_t n = text_.size();
        const char* bytes = list_.bytes.data();
        mask &= from(at, decidedEnd_);
        while (mask != 0) {
            const std::size_t q = at + std::size_t(std::countr_zero(mask));
            mask &= mask - 1;
            if (q > lastStart_) return;  // the flags go up: the rest are later still
            while (list_.starts[index_ + 1] <= q) ++index_;
            const std::size_t start = list_.starts[index_];
            const std::size_t end = list_.starts[index_ + 1];
            if (q + n > end || (n > 2 && std::memcmp(bytes + q + 2, text_.data() + 2, n - 2) != 0)) {
                // Every later place in the text runs past its end too.
                if (q + n > end) mask &= from(at, decidedEnd_ = end);
                continue;
            }
            const bool afterWord = q > start && isWordByte(bytes[q - 1]);
            if (index_ == containsIndex_) {
                if (afterWord) continue;
                out_[count_ - 1].rank = RANK_WORD;
            } else if (q == start) {
                out_[count_++] = {std::uint32_t(index_), end - start == n ? RANK_EXACT : RANK_PREFIX};
            } else {
                out_[count_++] = {std::uint32_t(index_), afterWord ? RANK_CONTAINS : RANK_WORD};
                if (afterWord) {
                    containsIndex_ = index_;  // a later place may make it a word
                    continue;
                }
            }
            mask &= from(at, decidedEnd_ = end);
        }
    }

    std::size_t count() const { return count_; }

private:
    // The bits of a mask from byte `at` that stand for bytes from `first` on.
    static std::uint64_t from(std::size_t at, std::size_t first) {
        if (first <= at) return ~std::uint64_t(0);
        return first - at >= ROUND ? 0 : ~std::uint64_t(0) << (first - at);
    }

    const TextList& list_;
    std::string_view text_;
    TextHolder* out_;  // room for one a text
    std::size_t count_ = 0;
    std::size_t lastStart_;                   // the last byte of the list the text can start at
    std::size_t index_ = 0;                   // the text the last flag fell in
    std::size_t decidedEnd_ = 0;              // flags before it fall in texts already decided
    std::size_t containsIndex_ = SIZE_MAX;    // the text listed last, while it is RANK_CONTAINS
};

}  // namespace

bool holdsInOrder(std::string_view name, std::string_view text) {
    std::size_t at = 0;
    for (const char c : text) {
        const std::size_t found = name.find(c, at);
        if (found == std::string_view::npos) return false;
        at = found + 1;
    }
    return true;
}

NameRank rankName(std::string_view name, std::string_view text) {
    if (text.empty()) return RANK_CONTAINS;
    const std::size_t at = name.find(text);
    if (at != std::string_view::npos) return rankHeld(name, text, at);
    return holdsInOrder(name, text) ? RANK_IN_ORDER : RANK_NONE;
}

std::uint64_t byteSetOf(std::string_view text) {
    std::uint64_t bits = 0;
    for (const char c : text) bits |= byteBit(c);
    return bits;
}

void FoldedTextList::add(std::string_view folded) {
    TextList::add(folded);
    ByteSets made;
    bool afterWord = true;  // the first byte starts the text, not a word in it
    for (const char c : folded) {
        made.held |= byteBit(c);
        if (!afterWord) made.wordStarts |= byteBit(c);
        afterWord = isWordByte(c);
    }
    sets.push_back(made);
    firstBytes.push_back(folded.empty() ? '\0' : folded[0]);
}

bool holdsInOrderAt(const FoldedTextList& list, std::size_t i, std::string_view text) {
    const std::size_t start = list.starts[i];
    const std::size_t length = list.length(i);
    // A mask reads ROUND + 1 bytes from the text's start, all in the list.
    if (length > ROUND || start + ROUND + 1 > list.bytes.size()) return holdsInOrder(list.at(i), text);
    const char* bytes = list.bytes.data() + start;
    const std::uint64_t inText = length == ROUND ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1;
    std::uint64_t after = inText;  // where the next byte of `text` may stand
    for (const char c : text) {
        const std::uint64_t found = PairLook{c, '\0', false}.mask(bytes) & after;
        if (found == 0) return false;
        const int at = std::countr_zero(found);
        after = at == int(ROUND) - 1 ? 0 : inText & ~std::uint64_t(0) << (at + 1);
    }
    return true;
}

std::span<const TextHolder> findHolders(const FoldedTextList& list, std::string_view text,
                                       std::vector<TextHolder>& room) {
    const std::size_t size = list.bytes.size();
    if (text.empty() || text.size() > size) return {};
    // A text is listed once at most.  Grown, never shrunk: not cleared again.
    if (room.size() < list.size()) room.resize(list.size());
    if (text.size() == 1 && BYTE_BITS[std::uint8_t(text[0])] != OTHER_BYTE)
        return {room.data(), findHoldersOfByte(list, text[0], room.data())};
    HolderScan scan(list, text, room.data());
    const PairLook look{text[0], text.size() > 1 ? text[1] : '\0', text.size() > 1};
    const char* bytes = list.bytes.data();
    std::size_t at = 0;
    for (; at + ROUND + 1 <= size; at += ROUND) scan.visit(at, look.mask(bytes + at));
    if (at < size) {
        // The last bytes, in zeroed room that the mask may read whole: what
        // it flags past the list's end is past the last start and passed by.
        char tail[2 * ROUND] = {};
        std::memcpy(tail, bytes + at, size - at);
        scan.visit(at, look.mask(tail));
    }
    return {room.data(), scan.count()};
}
