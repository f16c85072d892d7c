// How a folded text ranks against a folded name, title or anchor, one at a
// time (rankName) or over a whole list of them at once (findHolders): the
// topic finder's matching, apart from its ordering and its dialog.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum NameRank : int { RANK_EXACT, RANK_PREFIX, RANK_WORD, RANK_CONTAINS, RANK_IN_ORDER, RANK_NONE };

// How `name` ranks for `text`; both already folded to small letters.
NameRank rankName(std::string_view name, std::string_view text);
// Whether `name` holds the bytes of `text` in their order.
bool holdsInOrder(std::string_view name, std::string_view text);

// Texts back to back, each found by its number.
struct TextList {
    std::string bytes;
    std::vector<std::uint32_t> starts{0};  // text i is bytes[starts[i], starts[i + 1])

    void add(std::string_view text) {
        bytes.append(text);
        starts.push_back(std::uint32_t(bytes.size()));
    }
    std::size_t size() const { return starts.size() - 1; }
    std::size_t length(std::size_t i) const { return starts[i + 1] - starts[i]; }
    std::string_view at(std::size_t i) const { return {bytes.data() + starts[i], length(i)}; }
};

// Which bytes a text holds, as bits: one for each small letter, digit and
// common mark, and one shared by every other byte (which the bit alone
// does not tell apart).
struct ByteSets {
    std::uint64_t held = 0;        // the bytes anywhere in the text
    std::uint64_t wordStarts = 0;  // the bytes after its first that follow one not a letter or digit
};

// The bits of the bytes of `text`: a text whose `held` lacks one of them
// holds `text` neither whole nor by letters in order.
std::uint64_t byteSetOf(std::string_view text);

// Folded texts with the byte sets of each, made as each is added: a text
// of one byte (the finder's first key) is ranked from them alone, without
// reading the texts.
struct FoldedTextList : TextList {
    std::vector<ByteSets> sets;     // sets[i] is text i's
    std::vector<char> firstBytes;   // text i's first byte, 0 for an empty one

    void add(std::string_view folded);
};

// holdsInOrder(list.at(i), text), a short text's bytes looked at sixty-four
// at a time.
bool holdsInOrderAt(const FoldedTextList& list, std::size_t i, std::string_view text);

// A text of a list that holds the text looked for, and its rank.
struct TextHolder {
    std::uint32_t index;
    NameRank rank;  // RANK_EXACT to RANK_CONTAINS
};

// Every text of `list` that holds `text` (folded, not empty), in the
// list's order, each with the rank rankName gives it: one pass over the
// list's bytes (or its byte sets), not one search per text.  A text that
// does not hold `text` is not listed, whatever rankName says of it by
// letters in order.  The holders are written in `room`, which is grown to
// one entry a text and kept so between calls.
std::span<const TextHolder> findHolders(const FoldedTextList& list, std::string_view text,
                                       std::vector<TextHolder>& room);
