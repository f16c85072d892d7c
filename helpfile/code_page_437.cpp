#include "helpfile/code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using CharToByte = std::pair<char32_t, unsigned char>;

// Characters that fonts and keyboards often give in place of the glyph the
// table holds (Greek beta for sharp s, micro for mu, ...); they are taken as
// the same byte so that an author need not hunt for the exact code point.
constexpr std::array<CharToByte, 4> LOOKALIKES = {{
    {0x03B2, 0xE1},
    {0x03BC, 0xE6},
    {0x2126, 0xEA},
    {0x2208, 0xEE},
}};

// Every character that stands for a byte, sorted by character for a binary
// search; made from the glyph table at compile time, so that the sources and
// the screen can never disagree.  Byte 0 is left out: it shows as a blank
// and is written with an escape.
constexpr auto CP437_REVERSE = [] {
    std::array<CharToByte, 255 + LOOKALIKES.size()> pairs{};
    std::size_t next = 0;
    for (const CharToByte& lookalike : LOOKALIKES) pairs[next++] = lookalike;
    for (int byte = 1; byte < 256; ++byte)
        pairs[next++] = {cp437ToUnicode(std::uint8_t(byte)), static_cast<unsigned char>(byte)};
    std::ranges::sort(pairs, {}, &CharToByte::first);
    return pairs;
}();

// Two bytes with one glyph would make a source's character ambiguous.
static_assert(std::ranges::adjacent_find(CP437_REVERSE, {}, &CharToByte::first) == CP437_REVERSE.end(),
              "every character stands for one byte at most");

}  // namespace

int cp437ByteOf(char32_t character) {
    auto found = std::ranges::lower_bound(CP437_REVERSE, character, {}, &CharToByte::first);
    if (found == CP437_REVERSE.end() || found->first != character) {
        return -1;
    }
    return found->second;
}

void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out.push_back(char(character));
    } else if (character < 0x800) {
        out.push_back(char(0xC0 | (character >> 6)));
        out.push_back(char(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        out.push_back(char(0xE0 | (character >> 12)));
        out.push_back(char(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(char(0x80 | (character & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (character >> 18)));
        out.push_back(char(0x80 | ((character >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(char(0x80 | (character & 0x3F)));
    }
}

Utf8Char decodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 1, false};
    }
    for (int i = 1; i < length; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
            return {0, i, false};
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < smallest || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return {0, length, false};
    }
    return {value, length, true};
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        // LF, CR and TAB keep their function in text meant for a terminal.
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            out += static_cast<char>(byte);
        } else {
            appendUtf8(out, cp437ToUnicode(byte));
        }
    }
    return out;
}
