#include "toolkit/terminal/glyph_table.h"

#include <array>
#include <string_view>

namespace {

// Stand-ins for the bytes outside printable ASCII, sixteen a row.  Under
// each row, 'L' marks a character taken from the VT100 line-drawing set:
// ` diamond, a checkerboard, f degree, g plus-minus, j k l m corners,
// n cross, q horizontal, t u v w tees, x vertical, y z less/greater-equal,
// { pi, } pound, ~ bullet.  Double lines fall back to single ones.
constexpr std::string_view LOW_GLYPHS =
    " oo*`**~#o#mfdd*"
    "><|!PS_|^v><m-^v";
constexpr std::string_view LOW_LINE_DRAWING =
    "    L  L        "
    "            L   ";
constexpr char DEL_GLYPH = '^';
constexpr std::string_view HIGH_GLYPHS =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUc}YPf"
    "aiounNao?--%%!<>"
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl#####"
    "aBG{SsutFOOd8fen"
    "=gzy()/~f~~vn2# ";
constexpr std::string_view HIGH_LINE_DRAWING =
    "                "
    "            L   "
    "                "
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLL     "
    "   L            "
    " LLL    LLL     ";

static_assert(LOW_GLYPHS.size() == 32 && LOW_LINE_DRAWING.size() == 32);
static_assert(HIGH_GLYPHS.size() == 128 && HIGH_LINE_DRAWING.size() == 128);

constexpr bool fallbackIsPrintable() {
    for (char c : LOW_GLYPHS)
        if (c < 0x20 || c > 0x7E) return false;
    for (char c : HIGH_GLYPHS)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}
static_assert(fallbackIsPrintable(), "a stand-in glyph must be printable ASCII");

}  // namespace

FallbackGlyph cp437Fallback(std::uint8_t byte) {
    if (byte < 0x20) return {LOW_GLYPHS[byte], LOW_LINE_DRAWING[byte] == 'L'};
    if (byte == 0x7F) return {DEL_GLYPH, false};
    if (byte < 0x80) return {char(byte), false};
    return {HIGH_GLYPHS[byte - 0x80u], HIGH_LINE_DRAWING[byte - 0x80u] == 'L'};
}
