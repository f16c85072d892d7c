#include "tools/code_page_437.h"

#include "toolkit/terminal/glyph_table.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Characters that fonts and keyboards often give in place of the glyph the
// table holds (Greek beta for sharp s, micro for mu, ...); they are taken as
// the same byte so that an author need not hunt for the exact code point.
constexpr std::array<std::pair<char32_t, unsigned char>, 4> LOOKALIKES = {{
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x2208, 0xEE},
}};

using CharToByte = std::pair<char32_t, unsigned char>;

// Every character that stands for a byte, sorted by character for a binary
// search; built once from the terminal's glyph table, so that the sources
// and the screen can never disagree.  Byte 0 is left out: it shows as a
// blank and is written with an escape.
const std::vector<CharToByte>& reverseTable() {
    static const std::vector<CharToByte> table = [] {
        std::vector<CharToByte> pairs(LOOKALIKES.begin(), LOOKALIKES.end());
        for (int byte = 1; byte < 256; ++byte) {
            pairs.emplace_back(cp437ToUnicode(static_cast<std::uint8_t>(byte)),
                               static_cast<unsigned char>(byte));
        }
        std::ranges::sort(pairs, {}, &CharToByte::first);
        return pairs;
    }();
    return table;
}

}  // namespace

char32_t cp437Glyph(unsigned char byte) { return byte == 0 ? U'\0' : cp437ToUnicode(byte); }

int cp437ByteOf(char32_t character) {
    const auto& table = reverseTable();
    auto found = std::ranges::lower_bound(table, character, {}, &CharToByte::first);
    if (found == table.end() || found->first != character) {
        return -1;
    }
    return found->second;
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
