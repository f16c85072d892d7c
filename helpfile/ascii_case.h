// The one case fold of the help system: the letters A to Z match a to z,
// every other byte matches only itself.  Page names, anchors and options are
// matched with it in the viewer and checked with it in the compiler, so a
// name the compiler accepts is the name the viewer finds; a locale's fold
// would differ from machine to machine and on bytes above 127.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

// A byte (char, unsigned char, or an int holding a key's byte) with A to Z
// made small.
template <std::integral Byte>
constexpr Byte asciiLower(Byte c) {
    return c >= 'A' && c <= 'Z' ? Byte(c - 'A' + 'a') : c;
}

constexpr bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The text with A to Z made small: a key under which names that match are one.
inline std::string asciiLowered(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = asciiLower(c);
    return folded;
}

static_assert(asciiLower('Q') == 'q' && asciiLower('[') == '[' && asciiLower('@') == '@');
static_assert(asciiLower(char(0xC9)) == char(0xC9), "bytes above 127 keep their case");
static_assert(asciiEqualNoCase("Index", "iNDEX") && !asciiEqualNoCase("a_", "A\x7f"));
