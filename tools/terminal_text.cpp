/*
 * Swaps the bytes a terminal would act on for glyphs: a table built at compile time picks them,
 * and the C locale in force at the call decides how each glyph is encoded.
 */
#include "tools/terminal_text.h"

#include "helpfile/code_page_437.h"

#include <array>
#include <climits>
#include <cwchar>

namespace {

constexpr bool actsOnATerminal(unsigned char byte) {
    if (byte == '\t' || byte == '\n' || byte == '\r') return false;
    return byte < 32 || byte == 127 || (byte >= 128 && byte < 160);
}

constexpr std::array<bool, 256> controlTable() {
    std::array<bool, 256> table{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) table[std::size_t(b)] = actsOnATerminal(static_cast<unsigned char>(b));
    return table;
}

constexpr std::array<bool, 256> CONTROL_BYTES = controlTable();

// The glyph of `byte` in the locale's multibyte encoding, or "?".
std::string glyphInLocale(unsigned char byte) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, wchar_t(cp437ToUnicode(byte)), &state);
    if (length == std::size_t(-1) || length == 0) return "?";
    // A glyph that the locale writes as a control byte itself is no better.
    if (length == 1 && CONTROL_BYTES[static_cast<unsigned char>(bytes[0])]) return "?";
    // wcrtomb adds no terminating 0 here, so the length must be given.
    return std::string(bytes, length);
}

}  // namespace

std::string visibleControlBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, byte 155 would otherwise be -101 and index outside the table.
        const auto byte = static_cast<unsigned char>(c);
        if (CONTROL_BYTES[byte])
            out += glyphInLocale(byte);
        else
            out.push_back(c);
    }
    return out;
}
