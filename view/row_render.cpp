#include "view/row_render.h"

#include "pages/text_document.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One more entry than the widest row, for the terminator.
ScreenCell markupRow[CELL_ROW_MAX + 1];
// Reused by the highlight pass, so that drawing allocates only for a line
// longer than any drawn before.
std::vector<ColumnRange> rowMatches;
std::string rowShown;
char plainRow[CELL_ROW_MAX + 1];

int rowWidth(int width) { return std::clamp(width, 0, CELL_ROW_MAX); }

// Reads a line's bytes under the markup rules and calls put(column, byte,
// colourIndex) for every display column it produces below `limit`; returns
// the column reached.  The state starts fresh on every line: shown, colour
// index 0.  A 27 pairs with the byte after it even while hidden, so that a
// colour pair inside a link target still takes effect.  A 27 ends a line
// only at the end of the text, where the buffer's terminating 0 follows it:
// that 0 is its operand, a literal pair of one column, as the link table
// counts it.
template <class Put>
int walkColumns(std::string_view bytes, int limit, Put&& put) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    int column = 0;
    int colour = 0;
    int remembered = 0;
    bool hidden = false;
    while (p < end && column < limit) {
        const unsigned char c = *p++;
        switch (c) {
        case MARKUP_ESCAPE: {
            const unsigned char operand = p == end ? 0 : *p++;
            if (operand >= 128)
                colour = operand & 15;
            else if (!hidden)
                put(column++, operand, colour);
            break;
        }
        case MARKUP_SPAN_START:
            hidden = true;
            remembered = colour;
            break;
        case MARKUP_ANCHOR_NAME: break;
        case MARKUP_LINK_TEXT:
            hidden = false;
            colour = MARKUP_LINK_COLOR;
            break;
        case MARKUP_SPAN_END:
            hidden = false;
            colour = remembered;
            break;
        case MARKUP_TAB:
            if (hidden) break;
            for (int i = 0; i < 3 && column < limit; ++i) put(column++, ' ', colour);
            break;
        default:
            if (!hidden) put(column++, c, colour);
            break;
        }
    }
    return column;
}

}  // namespace

CellAttribute markupAttribute(int index) {
    if (!colorEnabled) return CellAttribute(currentForeColor & 0xFF);
    return CellAttribute((MARKUP_PALETTE[std::size_t(index & 15)] + 16 * currentBackColor) & 0xFF);
}

int markupDisplayWidth(std::string_view bytes) {
    return walkColumns(bytes, INT_MAX, [](int, unsigned char, int) {});
}

const ScreenCell* renderMarkupRow(std::string_view bytes, int firstColumn, int width) {
    width = rowWidth(width);
    CellAttribute attributes[16];
    for (int i = 0; i < 16; ++i) attributes[i] = markupAttribute(i);
    // Blank first: cells no column reaches (past the line's end, or left of
    // column 0 when firstColumn is negative) show the fill.
    std::fill(markupRow, markupRow + width, ScreenCell{' ', attributes[0]});
    markupRow[width] = ScreenCell{0, 0};
    const auto limit = int(std::min<std::int64_t>(std::int64_t(firstColumn) + width, INT_MAX));
    walkColumns(bytes, limit, [&](int column, unsigned char byte, int colour) {
        if (column >= firstColumn) markupRow[column - firstColumn] = ScreenCell{byte, attributes[colour]};
    });
    return markupRow;
}

const char* renderPlainRow(std::string_view bytes, int firstColumn, int width) {
    width = rowWidth(width);
    for (int i = 0; i < width; ++i) {
        const std::int64_t source = std::int64_t(firstColumn) + i;
        const bool inside = source >= 0 && source < std::int64_t(bytes.size());
        plainRow[i] = inside ? bytes[std::size_t(source)] : ' ';
    }
    plainRow[width] = 0;
    return plainRow;
}

CellAttribute matchAttribute() {
    constexpr int MATCH_BACK = 3;  // cyan, which no page colour uses
    constexpr int MATCH_FORE = 0;
    constexpr int BRIGHT = 8;
    if (!colorEnabled) return CellAttribute((((currentForeColor & 15) ^ BRIGHT) | (currentBackColor & 15) << 4));
    return CellAttribute(MATCH_FORE + 16 * MATCH_BACK);
}

CellAttribute currentMatchAttribute() {
    constexpr int CURRENT_BACK = 14;  // yellow: the Linux console, without bright backgrounds, shows brown
    constexpr int CURRENT_FORE = 0;
    if (!colorEnabled) return CellAttribute(((currentForeColor & 15) << 4) | (currentBackColor & 15));
    return CellAttribute(CURRENT_FORE + 16 * CURRENT_BACK);
}

const ScreenCell* highlightMatches(const SearchText& search, std::string_view bytes, int firstColumn, int width) {
    width = rowWidth(width);
    const std::int64_t rowEnd = std::int64_t(firstColumn) + width;
    matchesInColumns(search, bytes, firstColumn, std::int32_t(std::min<std::int64_t>(rowEnd, INT32_MAX)), &rowMatches,
                     &rowShown);
    const CellAttribute attribute = matchAttribute();
    for (const ColumnRange& match : rowMatches) {
        const std::int64_t from = std::max<std::int64_t>(match.column, firstColumn);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t(match.column) + match.width, rowEnd);
        for (std::int64_t c = from; c < to; ++c) markupRow[c - firstColumn].attribute = attribute;
    }
    return markupRow;
}

const ScreenCell* markCurrentMatch(ColumnRange match, int firstColumn, int width) {
    width = rowWidth(width);
    const CellAttribute attribute = currentMatchAttribute();
    const std::int64_t from = std::max<std::int64_t>(match.column, firstColumn);
    const std::int64_t to =
        std::min<std::int64_t>(std::int64_t(match.column) + match.width, std::int64_t(firstColumn) + width);
    for (std::int64_t c = from; c < to; ++c) markupRow[c - firstColumn].attribute = attribute;
    return markupRow;
}
