#include "pages/raw_prefilter.h"

#include "helpfile/page_markup.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

// How often a byte stands in English text, in parts per thousand (letters
// after folding; other bytes rare unless listed).  Only the order counts.
constexpr std::array<unsigned char, 256> BYTE_FREQUENCY = [] {
    std::array<unsigned char, 256> table{};
    table.fill(1);
    constexpr const char* LETTERS = "abcdefghijklmnopqrstuvwxyz";
    constexpr unsigned char PER_MILLE[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2, 8, 40, 24,
                                             67, 75, 19, 1,  60, 63, 91, 28, 10, 24, 2,  20, 1};
    for (int i = 0; i < 26; ++i) {
        table[static_cast<unsigned char>(LETTERS[i])] = PER_MILLE[i];
        table[static_cast<unsigned char>(LETTERS[i] - 'a' + 'A')] = PER_MILLE[i];
    }
    for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = 5;
    for (const char c : {' ', '\t'}) table[static_cast<unsigned char>(c)] = 180;
    for (const char c : {'.', ',', '-', '\'', '"', '(', ')', ':', ';', '*', '='}) table[static_cast<unsigned char>(c)] = 6;
    return table;
}();

bool holdsByte(std::string_view page, unsigned char byte) {
    return std::memchr(page.data(), byte, page.size()) != nullptr;
}

// The raw byte that stands for a shown byte: a literal TAB is shown as its
// own byte but stands in the page as the operand of a literal pair.
unsigned char rawByteOf(char shown) {
    return shown == SHOWN_LITERAL_TAB ? MARKUP_TAB : static_cast<unsigned char>(shown);
}

}  // namespace

bool pageMayHold(std::string_view page, const SearchText& search) {
    if (search.regex || search.needle.empty()) return true;
    unsigned char rarest = rawByteOf(search.needle[0]);
    for (const char c : search.needle)
        if (BYTE_FREQUENCY[rawByteOf(c)] < BYTE_FREQUENCY[rarest]) rarest = rawByteOf(c);
    if (holdsByte(page, rarest)) return true;
    // A folded needle holds small letters; the page may hold the capital.
    const bool letter = rarest >= 'a' && rarest <= 'z';
    return !search.exactCase && letter && holdsByte(page, static_cast<unsigned char>(rarest - 'a' + 'A'));
}

std::size_t rarePairOffset(std::string_view text) {
    std::size_t best = 0;
    unsigned bestCost = UINT_MAX;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const unsigned cost = unsigned(BYTE_FREQUENCY[rawByteOf(text[i])]) * BYTE_FREQUENCY[rawByteOf(text[i + 1])];
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}
