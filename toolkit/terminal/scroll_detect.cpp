#include "toolkit/terminal/scroll_detect.h"

#include "toolkit/terminal/glyph_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace {

// The estimate, in bytes, of what the writer sends: a cursor move is
// "ESC [ row ; column H", a colour change "ESC [ fore ; back m", and a gap
// of up to MAX_REWRITTEN_GAP unchanged cells between two changes is written
// again rather than jumped, as the writer does (the one constant both use).
constexpr int MOVE_COST = 8;
constexpr int COLOUR_COST = 8;
// Setting the region, placing the cursor on its edge and resetting the
// region ("ESC [ r"); each line scrolled adds an LF (up) or ESC M (down).
constexpr int SCROLL_FIXED_COST = 2 * MOVE_COST + 3;
constexpr int UP_LINE_COST = 1;
constexpr int DOWN_LINE_COST = 2;
// A row whose inside appears more often than this among the shown rows (a
// blank line, a rule) says nothing about where it came from.
constexpr std::size_t MAX_MATCHES_PER_ROW = 4;
// Shifts whose cost is worked out in full, the most often seen first.
constexpr int MAX_CANDIDATES = 3;

using Row = std::span<const ScreenCell>;
using ByteTable = std::array<std::uint8_t, 256>;

// Bytes each code page 437 glyph takes on the wire, as UTF-8 and as the
// one-byte stand-ins.
constexpr ByteTable UTF8_GLYPH_BYTES = [] {
    ByteTable table{};
    for (int byte = 0; byte < 256; ++byte)
        table[std::size_t(byte)] = std::uint8_t(utf8Length(cp437ToUnicode(std::uint8_t(byte))));
    return table;
}();
constexpr ByteTable SINGLE_GLYPH_BYTES = [] {
    ByteTable table{};
    table.fill(1);
    return table;
}();

const ByteTable& glyphBytes(bool utf8) { return utf8 ? UTF8_GLYPH_BYTES : SINGLE_GLYPH_BYTES; }

// Estimated bytes to turn `shown` into `wanted`; an empty `shown` is a row
// of unknown content, where every cell is written.
int rowCost(Row wanted, Row shown, const ByteTable& glyph) {
    int cost = 0;
    int pen = -1;   // colour of the last cell written
    int next = -1;  // column after the last cell written; -1 before any
    for (int column = 0; column < int(wanted.size()); ++column) {
        const ScreenCell& cell = wanted[std::size_t(column)];
        if (!shown.empty() && showsCell(shown[std::size_t(column)], cell)) continue;
        if (next < 0 || column - next > MAX_REWRITTEN_GAP)
            cost += MOVE_COST;
        else
            for (int c = next; c < column; ++c) cost += glyph[wanted[std::size_t(c)].character];
        const int colour = colourOf(cell);
        if (colour != pen) cost += COLOUR_COST;
        pen = colour;
        cost += glyph[cell.character];
        next = column + 1;
    }
    return cost;
}

std::uint64_t hashCells(Row cells, bool shownSide) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a, one step per cell
    for (const ScreenCell& cell : cells) {
        // A shown cell keeps UNKNOWN_ATTRIBUTE's high bit, so no frame cell
        // hashes as an unknown one.
        const unsigned attribute = shownSide ? cell.attribute : unsigned(colourOf(cell));
        hash ^= std::uint64_t(cell.character) | std::uint64_t(attribute) << 8;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The two screens as rows, with the estimated cost of every row as the
// terminal shows it now (`base`) and as an unknown row (`full`).
struct Screens {
    const ShownScreen& shown;
    const ScreenFrame& frame;
    const ByteTable& glyph;
    int width;
    int height;
    std::vector<int> base;
    std::vector<int> full;

    Row wantedRow(int row) const { return Row(frame.row(row), std::size_t(width)); }
    Row shownRow(int row) const { return Row(shown.row(row), std::size_t(width)); }
    // The columns that can match wherever a row moved to: all but the
    // first and last, where frames keep borders and scroll bars.
    Row inside(Row row) const { return width > 2 ? row.subspan(1, row.size() - 2) : row; }
};

int moveCost(int shift) { return SCROLL_FIXED_COST + (shift > 0 ? shift * UP_LINE_COST : -shift * DOWN_LINE_COST); }

// Shifts (shown row minus frame row) that changed rows of the frame are
// seen to have made, the most promising first.  A shift scores the cost of
// the rows whose inside it would bring in unchanged; one that cannot save
// even its own sequence that way is not tried.
std::vector<int> candidateShifts(const Screens& screens) {
    const int height = screens.height;
    std::vector<std::pair<std::uint64_t, int>> shownRows;
    shownRows.reserve(std::size_t(height));
    for (int row = 0; row < height; ++row)
        shownRows.emplace_back(hashCells(screens.inside(screens.shownRow(row)), true), row);
    std::sort(shownRows.begin(), shownRows.end());

    std::vector<int> score(std::size_t(2 * height - 1), 0);
    for (int row = 0; row < height; ++row) {
        const int cost = screens.base[std::size_t(row)];
        if (cost == 0) continue;
        const std::uint64_t hash = hashCells(screens.inside(screens.wantedRow(row)), false);
        const auto [first, last] = std::equal_range(shownRows.begin(), shownRows.end(), std::pair{hash, -1},
                                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        if (std::size_t(last - first) > MAX_MATCHES_PER_ROW) continue;
        for (auto match = first; match != last; ++match)
            if (match->second != row) score[std::size_t(match->second - row + height - 1)] += cost;
    }

    std::vector<int> shifts;
    for (int i = 0; i < int(score.size()); ++i) {
        const int shift = i - (height - 1);
        if (score[std::size_t(i)] > moveCost(shift)) shifts.push_back(shift);
    }
    std::stable_sort(shifts.begin(), shifts.end(), [&](int a, int b) {
        return score[std::size_t(a + height - 1)] > score[std::size_t(b + height - 1)];
    });
    if (shifts.size() > std::size_t(MAX_CANDIDATES)) shifts.resize(std::size_t(MAX_CANDIDATES));
    return shifts;
}

struct Band {
    int gain = 0;  // bytes saved; 0 for no band
    int top = 0;
    int bottom = 0;
};

// The band whose upward shift by `lines` saves the most.  Row r of the
// band shows, after the shift, what row r + lines showed (costing
// shifted[r] instead of base[r]); its last `lines` rows are unknown
// (costing full[r]).  For each bottom the best top comes from the best sum
// ending at bottom - lines, kept as a running maximum (Kadane).
Band bestUpwardBand(const std::vector<int>& base, const std::vector<int>& full, const std::vector<int>& shifted,
                    int lines, int sequenceCost) {
    const int height = int(base.size());
    Band best;
    int run = 0;
    int runTop = 0;
    int scrolledIn = 0;  // sum of base - full over the `lines` rows ending at bottom
    for (int row = 0; row < lines; ++row) scrolledIn += base[std::size_t(row)] - full[std::size_t(row)];
    for (int bottom = lines; bottom < height; ++bottom) {
        const int leaving = bottom - lines;
        scrolledIn += base[std::size_t(bottom)] - full[std::size_t(bottom)];
        scrolledIn -= base[std::size_t(leaving)] - full[std::size_t(leaving)];
        const int kept = base[std::size_t(leaving)] - shifted[std::size_t(leaving)];
        if (leaving == 0 || run <= 0) {
            run = kept;
            runTop = leaving;
        } else {
            run += kept;
        }
        const int gain = run + scrolledIn - sequenceCost;
        if (gain > best.gain) best = {gain, runTop, bottom};
    }
    return best;
}

// The best band for one shift.  A downward shift is worked out as an
// upward one on the screens turned upside down.
Band bestBand(const Screens& screens, int shift) {
    const int height = screens.height;
    const int lines = std::abs(shift);
    if (lines == 0 || lines >= height) return {};
    const bool up = shift > 0;
    // Row i of the (possibly turned) screen is row rowAt(i) of the real one.
    const auto rowAt = [&](int i) { return up ? i : height - 1 - i; };
    const auto rows = static_cast<std::size_t>(height);
    std::vector<int> base(rows, 0), full(rows, 0), shifted(rows - std::size_t(lines), 0);
    for (int i = 0; i < height; ++i) {
        base[std::size_t(i)] = screens.base[std::size_t(rowAt(i))];
        full[std::size_t(i)] = screens.full[std::size_t(rowAt(i))];
    }
    for (int i = 0; i < height - lines; ++i)
        shifted[std::size_t(i)] =
            rowCost(screens.wantedRow(rowAt(i)), screens.shownRow(rowAt(i + lines)), screens.glyph);
    Band band = bestUpwardBand(base, full, shifted, lines, moveCost(shift));
    if (!up) band = {band.gain, rowAt(band.bottom), rowAt(band.top)};
    return band;
}

}  // namespace

ScrollMove findScrollMove(const ShownScreen& shown, const ScreenFrame& frame, bool utf8) {
    const int width = frame.width;
    const int height = frame.height;
    if (!shown.known || width <= 0 || height < 2 || shown.width != width || shown.height != height ||
        shown.cells.size() < std::size_t(width) * std::size_t(height) ||
        frame.cells.size() < std::size_t(width) * std::size_t(height))
        return {};
    Screens screens{shown, frame, glyphBytes(utf8), width, height, {}, {}};
    screens.base.resize(std::size_t(height));
    screens.full.resize(std::size_t(height));
    bool changed = false;
    for (int row = 0; row < height; ++row) {
        screens.base[std::size_t(row)] = rowCost(screens.wantedRow(row), screens.shownRow(row), screens.glyph);
        screens.full[std::size_t(row)] = rowCost(screens.wantedRow(row), {}, screens.glyph);
        changed = changed || screens.base[std::size_t(row)] != 0;
    }
    if (!changed) return {};

    ScrollMove best;
    int bestGain = 0;
    for (int shift : candidateShifts(screens)) {
        const Band band = bestBand(screens, shift);
        if (band.gain <= bestGain) continue;
        bestGain = band.gain;
        best = {band.top, band.bottom, shift};
    }
    return best;
}

void applyScrollMove(ShownScreen& shown, const ScrollMove& move) {
    const int lines = std::abs(move.lines);
    if (lines == 0 || move.top < 0 || move.bottom >= shown.height || lines > move.bottom - move.top ||
        shown.cells.size() < std::size_t(shown.width) * std::size_t(shown.height))
        return;
    // The rows are reordered, not copied: the scroll costs the same on any
    // screen width.
    if (shown.rowOrder.size() != std::size_t(shown.height)) {
        shown.rowOrder.resize(std::size_t(shown.height));
        for (int r = 0; r < shown.height; ++r) shown.rowOrder[std::size_t(r)] = r;
    }
    int* order = shown.rowOrder.data();
    constexpr ScreenCell UNKNOWN_CELL{' ', UNKNOWN_ATTRIBUTE};
    const int firstIn = move.lines > 0 ? move.bottom + 1 - lines : move.top;
    if (move.lines > 0)
        std::rotate(order + move.top, order + move.top + lines, order + move.bottom + 1);
    else
        std::rotate(order + move.top, order + move.bottom + 1 - lines, order + move.bottom + 1);
    for (int r = firstIn; r < firstIn + lines; ++r) std::fill_n(shown.row(r), shown.width, UNKNOWN_CELL);
}
