// The frame writer: what it sends for a changed cell, a colour change, a
// cursor move, a resize, a forgotten screen and rows that scrolled, that no
// byte of a page reaches the terminal as a control character, and that a
// small terminal fed its output shows every frame exactly.
#include "toolkit/screen.h"
#include "toolkit/terminal/colour_map.h"
#include "toolkit/terminal/frame_writer.h"
#include "toolkit/terminal/glyph_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A screen of cells with a cursor, handed over as a frame.
struct Grid {
    int width;
    int height;
    std::vector<ScreenCell> cells;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = false;

    Grid(int width, int height)
        : width(width), height(height), cells(std::size_t(width * height), ScreenCell{' ', 7}) {}

    void set(int column, int row, char character, int attribute = 7) {
        cells[std::size_t(row * width + column)] =
            ScreenCell{static_cast<std::uint8_t>(character), std::uint16_t(attribute)};
    }

    ScreenFrame frame() const {
        ScreenFrame f;
        f.width = width;
        f.height = height;
        f.cells = cells;
        f.cursorColumn = cursorColumn;
        f.cursorRow = cursorRow;
        f.cursorVisible = cursorVisible;
        return f;
    }
};

std::string write(ShownScreen& shown, const Grid& grid, FrameWriterOptions options = {}) {
    std::string out;
    writeFrame(shown, grid.frame(), options, out);
    return out;
}

TEST(FrameWriter, OneChangedCellIsOneMoveAndOneGlyph) {
    Grid grid(20, 5);
    ShownScreen shown;
    write(shown, grid);
    EXPECT_EQ(write(shown, grid), "");  // nothing changed, nothing sent

    grid.set(10, 3, 'X');
    EXPECT_EQ(write(shown, grid), "\x1b[4;11HX");
    grid.set(19, 4, '\xc9');  // ╔ in the last cell, from just after the X
    EXPECT_EQ(write(shown, grid), "\n\x1b[8C\xe2\x95\x94");
}

TEST(FrameWriter, ColoursChangeOnlyWhereTheAttributeDiffers) {
    Grid grid(20, 5);
    ShownScreen shown;
    write(shown, grid);
    grid.set(2, 1, 'a', 0x1F);
    grid.set(3, 1, 'b', 0x1F);
    grid.set(4, 1, 'c', 0x4E);
    EXPECT_EQ(write(shown, grid), "\x1b[2;3H\x1b[97;44mab\x1b[93;41mc");
    // The terminal still draws in the last colour: a cell in it needs none.
    grid.set(0, 0, 'd', 0x4E);
    EXPECT_EQ(write(shown, grid), "\x1b[Hd");
}

TEST(FrameWriter, ShortGapsAreRewrittenLongOnesJumped) {
    Grid grid(40, 2);
    ShownScreen shown;
    write(shown, grid);
    grid.set(1, 0, 'A');
    grid.set(4, 0, 'B');   // two unchanged cells between: written again
    grid.set(20, 0, 'C');  // far away: one move
    EXPECT_EQ(write(shown, grid), "\x1b[1;2HA  B\x1b[15CC");
    // A gap in another colour than the pen is jumped over, not rewritten.
    grid.set(31, 1, ' ', 0x20);
    grid.set(32, 1, ' ', 0x20);
    write(shown, grid);
    grid.set(11, 1, 'D');
    grid.set(13, 1, 'E');
    grid.set(30, 1, 'G');
    grid.set(33, 1, 'H');
    EXPECT_EQ(write(shown, grid), "\x1b[22D\x1b[37;40mD E\x1b[16CG\x1b[2CH");
}

TEST(FrameWriter, CursorMovesShowsAndHides) {
    Grid grid(10, 4);
    ShownScreen shown;
    write(shown, grid);
    grid.cursorVisible = true;
    grid.cursorColumn = 3;
    grid.cursorRow = 2;
    EXPECT_EQ(write(shown, grid), "\x1b[3;4H\x1b[?25h");
    grid.cursorColumn = 4;
    EXPECT_EQ(write(shown, grid), "\x1b[C");
    // A change while the cursor shows hides it during the write.
    grid.set(0, 0, 'z');
    EXPECT_EQ(write(shown, grid), "\x1b[?25l\x1b[Hz\x1b[3;5H\x1b[?25h");
    grid.cursorVisible = false;
    EXPECT_EQ(write(shown, grid), "\x1b[?25l");
    // A cursor outside the frame is kept on its edge.
    grid.cursorVisible = true;
    grid.cursorColumn = 50;
    grid.cursorRow = -3;
    EXPECT_EQ(write(shown, grid), "\x1b[1;10H\x1b[?25h");
}

// A frame starts from where the last one left the cursor, and each move
// takes the shortest form that surely arrives.
TEST(FrameWriter, MovesStartWhereTheLastFrameEndedAndTakeTheShortestForm) {
    struct Case {
        int column, row;
        const char* bytes;
    };
    // The last frame wrote column 5 of row 2: the cursor stands at (6, 2).
    const Case cases[] = {
        {6, 2, "B"},              // no move at all
        {0, 3, "\n\rB"},          // next row's start
        {4, 2, "\b\bB"},          // two steps back
        {1, 2, "\r B"},           // to the start, the blank cell again
        {6, 1, "\x1bMB"},         // reverse index: one row up
        {6, 4, "\n\nB"},          // two line feeds
        {15, 2, "\x1b[9CB"},      // forward along the row
        {12, 4, "\n\n\x1b[6CB"},  // down and forward
        {19, 0, "\x1b[1;20HB"},   // naming the place is shorter
        {0, 0, "\x1b[HB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Grid grid(20, 5);
        ShownScreen shown;
        write(shown, grid);
        grid.set(5, 2, 'A');
        EXPECT_EQ(write(shown, grid), "\x1b[3;6HA");
        grid.set(c.column, c.row, 'B');
        EXPECT_EQ(write(shown, grid), c.bytes);
    }
}

// Every cell of `grid` appears in `out`, in order, after a clear.
void expectWholeRedraw(const std::string& out, const Grid& grid) {
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\b') continue;
        if (out[i] == '\x1b') {
            ++i;
            if (i < out.size() && out[i] == '[')
                while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
            ++i;
            continue;
        }
        text += out[i];
    }
    std::string expected;
    for (const ScreenCell& cell : grid.cells) expected += char(cell.character);
    EXPECT_EQ(text, expected);
}

TEST(FrameWriter, ResizeOrForgetRedrawsWhole) {
    Grid small(8, 3);
    small.set(1, 1, 'q');
    ShownScreen shown;
    expectWholeRedraw(write(shown, small), small);

    Grid large(12, 4);
    large.set(11, 3, 'r');
    expectWholeRedraw(write(shown, large), large);
    EXPECT_EQ(write(shown, large), "");

    shown.forget();
    expectWholeRedraw(write(shown, large), large);
}

TEST(FrameWriter, WideScreens) {
    Grid grid(600, 2);
    ShownScreen shown;
    write(shown, grid);
    grid.set(599, 1, 'w');
    EXPECT_EQ(write(shown, grid), "\x1b[2;600Hw");
}

TEST(FrameWriter, LineDrawingWithoutUtf8) {
    Grid grid(10, 1);
    ShownScreen shown;
    const FrameWriterOptions ascii{false, ColourProfile::ANSI_16};
    write(shown, grid, ascii);
    grid.set(0, 0, '\xc9');  // ╔
    grid.set(1, 0, '\xcd');  // ═
    grid.set(2, 0, '\x82');  // é
    EXPECT_EQ(write(shown, grid, ascii), "\x1b[H\x1b(0lq\x1b(Be");
    grid.set(5, 0, '\xbb');  // ╗, ends the frame in line drawing
    EXPECT_EQ(write(shown, grid, ascii), "  \x1b(0k\x1b(B");
}

// The bytes of `out` outside the escape sequences the writer emits: CSI
// sequences, and ESC ( 0 / ESC ( B.  Returns false on any other ESC.
bool stripWriterSequences(const std::string& out, std::string& text) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\x1b') {
            text += out[i];
            continue;
        }
        if (out.compare(i, 3, "\x1b(0") == 0 || out.compare(i, 3, "\x1b(B") == 0) {
            i += 2;
            continue;
        }
        if (out.compare(i, 2, "\x1b[") != 0) return false;
        i += 2;
        while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';' || out[i] == '?')) ++i;
        if (i >= out.size() || !(out[i] >= 0x40 && out[i] <= 0x7E)) return false;
    }
    return true;
}

Grid allBytes() {
    Grid grid(256, 1);
    for (int b = 0; b < 256; ++b) grid.set(b, 0, char(b), b);
    return grid;
}

TEST(FrameWriter, NoPageByteReachesTheTerminalAsAControl) {
    const Grid grid = allBytes();
    {
        ShownScreen shown;
        std::string text;
        ASSERT_TRUE(stripWriterSequences(write(shown, grid, {true, ColourProfile::ANSI_16}), text));
        // Valid UTF-8 throughout, and no C0, DEL or C1 character in it.
        std::u32string characters;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
            for (int k = 1; k < length; ++k) {
                ASSERT_LT(i + std::size_t(k), text.size());
                ASSERT_EQ(static_cast<unsigned char>(text[i + std::size_t(k)]) & 0xC0, 0x80);
                c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
            }
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << "U+" << std::hex << unsigned(c);
            characters += c;
            i += std::size_t(length);
        }
        ASSERT_EQ(characters.size(), 256u);
        for (int b = 0; b < 256; ++b) EXPECT_EQ(characters[std::size_t(b)], cp437ToUnicode(std::uint8_t(b)));
    }
    for (ColourProfile profile : {ColourProfile::ANSI_16, ColourProfile::LINUX_CONSOLE}) {
        ShownScreen shown;
        std::string text;
        ASSERT_TRUE(stripWriterSequences(write(shown, grid, {false, profile}), text));
        ASSERT_EQ(text.size(), 256u);
        for (char c : text) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << int(static_cast<unsigned char>(c));
    }
}

// A terminal that knows only what the writer sends: cursor position and
// moves (up and down stopped by the scroll region's margins, as on xterm), SGR
// colours, clear, scroll region, cursor visibility, LF, CR, backspace,
// reverse index, the
// two G0 character sets and glyphs with xterm's deferred wrap; and, where
// it is given them, ECH, EL and REP (which must follow a glyph at once,
// one sent as a single byte).
// Rows that scroll in hold a glyph and colour no frame uses, so a writer
// that takes them for blank is caught.  Anything else it is sent is a
// failure.
class TinyTerminal {
public:
    static constexpr char32_t SCROLLED_IN = U'\u00A4';
    static constexpr int SCROLLED_IN_COLOUR = 0x5A;
    static constexpr char32_t LINE_DRAWING = 0x10000;  // added to a glyph drawn from ESC ( 0

    struct Cell {
        char32_t glyph = U' ';
        int colour = 7;
    };

    // With `backgroundErase` the rows a scroll brings in are blank in the
    // current colour, as on a terminal with bce; else they are marked.
    TinyTerminal(int width, int height, bool utf8, bool backgroundErase = false)
        : width(width),
          height(height),
          utf8(utf8),
          backgroundErase(backgroundErase),
          bottom(height - 1),
          cells(std::size_t(width * height), Cell{SCROLLED_IN, SCROLLED_IN_COLOUR}) {
        for (int c = 0; c < width; ++c) stops.push_back(c % 8 == 0);
    }

    int scrolls = 0;  // lines the region moved by, up or down
    // The forms it has beyond the VT100's, as the writer's options name them.
    bool eraseCharacters = true;
    bool eraseLine = true;
    bool repeat = true;
    int repeats = 0;  // REP sequences carried out

    // A terminal with the forms `options` allows and no others.
    static TinyTerminal like(int width, int height, const FrameWriterOptions& options) {
        TinyTerminal terminal(width, height, options.utf8, options.backgroundErase);
        terminal.eraseCharacters = options.eraseCharacters;
        terminal.eraseLine = options.eraseLine;
        terminal.repeat = options.repeat;
        return terminal;
    }
    // Tab stops, every eight columns at first; HTS sets one, TBC clears one.
    std::vector<bool> stops;
    bool tabStop(int at) const { return stops[std::size_t(at)]; }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            // What REP would repeat: the glyph just drawn, if the last step
            // drew one.
            repeatable = lastGlyph;
            lastGlyph = 0;
            i = step(bytes, i);
        }
    }

    // The first cell that differs from `grid`, or the cursor if that
    // differs; empty when the terminal shows the grid exactly.
    std::string differenceFrom(const Grid& grid, bool utf8Glyphs) const {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const ScreenCell& want = grid.cells[std::size_t(row * width + column)];
                const Cell& got = cells[std::size_t(row * width + column)];
                if (got.glyph != expectedGlyph(want.character, utf8Glyphs) || got.colour != (want.attribute & 0xFF))
                    return "cell " + std::to_string(column) + "," + std::to_string(row) + ": U+" +
                           std::to_string(unsigned(got.glyph)) + " in " + std::to_string(got.colour) +
                           " instead of byte " + std::to_string(want.character) + " in " +
                           std::to_string(want.attribute & 0xFF);
            }
        if (cursorVisible != grid.cursorVisible) return "cursor visibility";
        if (cursorVisible && (column != grid.cursorColumn || row != grid.cursorRow)) return "cursor position";
        return "";
    }

private:
    static char32_t expectedGlyph(std::uint8_t byte, bool utf8Glyphs) {
        if (utf8Glyphs) return cp437ToUnicode(byte);
        const FallbackGlyph glyph = cp437Fallback(byte);
        return char32_t(static_cast<unsigned char>(glyph.character)) + (glyph.lineDrawing ? LINE_DRAWING : 0);
    }

    std::size_t step(const std::string& bytes, std::size_t i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) return escape(bytes, i + 1);
        if (byte == '\n') {
            pendingWrap = false;
            lineFeed();
            return i + 1;
        }
        if (byte == '\r') {
            pendingWrap = false;
            column = 0;
            return i + 1;
        }
        if (byte == '\t') {
            pendingWrap = false;
            int next = column + 1;
            while (next < width - 1 && !tabStop(next)) ++next;
            column = std::min(next, width - 1);
            return i + 1;
        }
        if (byte == '\b') {
            // Terminals disagree on where a step back from a deferred wrap
            // lands: the writer must not take one.
            EXPECT_FALSE(pendingWrap) << "backspace owing a wrap";
            pendingWrap = false;
            column = std::max(0, column - 1);
            return i + 1;
        }
        if (byte < 0x20 || byte == 0x7F) {
            ADD_FAILURE() << "control byte " << int(byte);
            return i + 1;
        }
        if (!utf8 || byte < 0x80) {
            put(char32_t(byte) + (lineDrawing ? LINE_DRAWING : 0));
            return i + 1;
        }
        const int length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (int k = 1; k < length && i + std::size_t(k) < bytes.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + std::size_t(k)]) & 0x3F);
        put(c);
        return i + std::size_t(length);
    }

    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (i >= bytes.size()) {
            ADD_FAILURE() << "escape at the end";
            return i;
        }
        if (bytes[i] == 'M') {
            pendingWrap = false;
            reverseIndex();
            return i + 1;
        }
        if (bytes[i] == 'H') {
            stops[std::size_t(column)] = true;
            return i + 1;
        }
        if (bytes[i] == '(' && i + 1 < bytes.size()) {
            lineDrawing = bytes[i + 1] == '0';
            return i + 2;
        }
        if (bytes[i] != '[') {
            ADD_FAILURE() << "escape " << bytes[i];
            return i + 1;
        }
        std::size_t end = i + 1;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end >= bytes.size()) {
            ADD_FAILURE() << "unfinished CSI";
            return end;
        }
        control(bytes.substr(i + 1, end - i - 1), bytes[end]);
        return end + 1;
    }

    static std::vector<int> numbers(const std::string& text) {
        std::vector<int> values{0};
        for (char c : text) {
            if (c == ';')
                values.push_back(0);
            else
                values.back() = values.back() * 10 + (c - '0');
        }
        return values;
    }

    void control(const std::string& parameters, char final) {
        if (parameters == "?25" && (final == 'h' || final == 'l')) {
            cursorVisible = final == 'h';
            return;
        }
        const std::vector<int> values = numbers(parameters);
        const auto value = [&](std::size_t n, int fallback) {
            return n < values.size() && values[n] > 0 ? values[n] : fallback;
        };
        switch (final) {
        case 'H':
            row = std::min(value(0, 1), height) - 1;
            column = std::min(value(1, 1), width) - 1;
            pendingWrap = false;
            return;
        case 'm':
            for (int v : values) colour = sgr(v, colour);
            return;
        case 'b':
            EXPECT_TRUE(repeat) << "REP on a terminal without it";
            EXPECT_NE(repeatable, 0u) << "REP not right after a glyph";
            // As tmux: a character of more than one byte is not repeated.
            EXPECT_TRUE(!utf8 || repeatable < 0x80) << "REP of U+" << std::hex << unsigned(repeatable);
            ++repeats;
            for (int n = value(0, 1); n > 0 && repeatable != 0; --n) put(repeatable);
            return;
        case 'K':
            EXPECT_TRUE(eraseLine) << "EL on a terminal without it";
            EXPECT_EQ(parameters, "");
            for (int c = column; c < width; ++c) cells[std::size_t(row * width + c)] = Cell{U' ', colour};
            pendingWrap = false;
            return;
        case 'X':
            EXPECT_TRUE(eraseCharacters) << "ECH on a terminal without it";
            for (int c = column; c < std::min(width, column + value(0, 1)); ++c)
                cells[std::size_t(row * width + c)] = Cell{U' ', colour};
            pendingWrap = false;
            return;
        case 'C':
            column = std::min(column + value(0, 1), width - 1);
            pendingWrap = false;
            return;
        case 'D':
            EXPECT_FALSE(pendingWrap) << "step back owing a wrap";
            column = std::max(column - value(0, 1), 0);
            pendingWrap = false;
            return;
        case 'A':
            row = std::max(row - value(0, 1), row >= top ? top : 0);
            pendingWrap = false;
            return;
        case 'B':
            row = std::min(row + value(0, 1), row <= bottom ? bottom : height - 1);
            pendingWrap = false;
            return;
        case 'g':
            EXPECT_EQ(parameters, "");
            stops[std::size_t(column)] = false;
            return;
        case 'J':
            EXPECT_EQ(parameters, "2");
            for (Cell& cell : cells) cell = Cell{U' ', colour};
            return;
        case 'r': {
            const int newTop = value(0, 1) - 1;
            const int newBottom = std::min(value(1, height), height) - 1;
            if (newTop < newBottom) {
                top = newTop;
                bottom = newBottom;
            }
            row = column = 0;
            pendingWrap = false;
            return;
        }
        default: ADD_FAILURE() << "CSI " << parameters << final;
        }
    }

    // SGR as the writer's colour profile uses it: ANSI colours with red
    // and blue in the other bits than the console's.
    static int sgr(int v, int current) {
        const auto console = [](int ansi) { return (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2; };
        if (v == 0) return 7;
        if (v >= 30 && v <= 37) return (current & 0xF0) | console(v - 30);
        if (v >= 90 && v <= 97) return (current & 0xF0) | (console(v - 90) + 8);
        if (v >= 40 && v <= 47) return (current & 0x0F) | console(v - 40) << 4;
        if (v >= 100 && v <= 107) return (current & 0x0F) | (console(v - 100) + 8) << 4;
        ADD_FAILURE() << "SGR " << v;
        return current;
    }

    void put(char32_t glyph) {
        if (pendingWrap) {
            pendingWrap = false;
            column = 0;
            lineFeed();
        }
        cells[std::size_t(row * width + column)] = Cell{glyph, colour};
        lastGlyph = glyph;
        if (column == width - 1)
            pendingWrap = true;
        else
            ++column;
    }

    void scrollRegion(int lines) {
        ++scrolls;
        std::vector<Cell> region(cells.begin() + top * width, cells.begin() + (bottom + 1) * width);
        for (int r = top; r <= bottom; ++r) {
            const int from = r + lines;
            for (int c = 0; c < width; ++c)
                cells[std::size_t(r * width + c)] = from >= top && from <= bottom
                                                        ? region[std::size_t((from - top) * width + c)]
                                                    : backgroundErase ? Cell{U' ', colour}
                                                                      : Cell{SCROLLED_IN, SCROLLED_IN_COLOUR};
        }
    }

    void lineFeed() {
        if (row == bottom)
            scrollRegion(1);
        else if (row < height - 1)
            ++row;
    }

    void reverseIndex() {
        if (row == top)
            scrollRegion(-1);
        else if (row > 0)
            --row;
    }

    int width, height;
    bool utf8;
    bool backgroundErase;
    int top = 0, bottom;
    std::vector<Cell> cells;
    int row = 0, column = 0;
    bool pendingWrap = false;
    bool lineDrawing = false;
    bool cursorVisible = true;
    int colour = 7;
    char32_t lastGlyph = 0;   // drawn by the step just taken
    char32_t repeatable = 0;  // drawn by the step before this one
};

// The viewer's screen: a title row, text between a border column and a
// scroll bar whose thumb follows the first line, and a footer row.
Grid viewerScreen(int width, int height, int firstLine) {
    static const char* const WORDS[] = {"Zandrelic", "scroll", "region", "of", "a", "terminal", "moves", "rows"};
    Grid grid(width, height);
    const int viewRows = height - 2;
    for (int column = 0; column < width; ++column) {
        grid.set(column, 0, '\xcd', 0x1F);
        grid.set(column, height - 1, ' ', 0x70);
    }
    const int thumb = 1 + (firstLine % viewRows);
    for (int row = 1; row <= viewRows; ++row) {
        grid.set(0, row, '\xba', 0x1F);
        grid.set(width - 1, row, row == thumb ? '\xdb' : '\xb0', 0x1F);
        for (int column = 1; column < width - 1; ++column) grid.set(column, row, ' ', 0x17);
        const int line = firstLine + row - 1;
        std::string text;
        for (int i = 0; i < 7; ++i) text += std::string(WORDS[(line * 5 + i * 3) % 8]) + ' ';
        text += std::to_string(line);
        for (int i = 0; i < int(text.size()) && i + 2 < width - 1; ++i)
            grid.set(2 + i, row, text[std::size_t(i)], i < 9 && line % 4 == 0 ? 0x1E : 0x17);
    }
    grid.cursorVisible = true;
    grid.cursorColumn = 2;
    grid.cursorRow = 5;
    return grid;
}

// One line down the page on the viewer's 80 x 50 screen: the terminal's
// scroll region moves the view, and what remains to send is one new line,
// the scroll bar's cells and the cursor.
TEST(FrameWriter, OneLineScrollCostsAFractionOfARedraw) {
    const Grid before = viewerScreen(80, 50, 100);
    ShownScreen shown;
    TinyTerminal terminal(80, 50, true);
    const std::string redraw = write(shown, before);
    terminal.feed(redraw);
    ASSERT_EQ(terminal.differenceFrom(before, true), "");

    const Grid after = viewerScreen(80, 50, 101);
    const std::string scrolled = write(shown, after);
    terminal.feed(scrolled);
    EXPECT_EQ(terminal.differenceFrom(after, true), "");
    EXPECT_EQ(scrolled.rfind("\x1b[?25l\x1b[2;49r\x1b[49H\n", 0), 0u) << scrolled;
    EXPECT_LT(scrolled.size() * 20, redraw.size()) << scrolled.size() << " of " << redraw.size();

    // Back up: the region is still set, and the cursor goes from where the
    // last frame left it to the region's top.
    const std::string back = write(shown, before);
    terminal.feed(back);
    EXPECT_EQ(terminal.differenceFrom(before, true), "");
    EXPECT_EQ(back.rfind("\x1b[?25l\x1b[4A\x1bM", 0), 0u) << back;
    EXPECT_LT(back.size() * 20, redraw.size()) << back.size() << " of " << redraw.size();
}

// The scroll regions the writer sets in `out` ("ESC [ top ; bottom r").
std::vector<std::string> regionsSet(const std::string& out) {
    std::vector<std::string> regions;
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t end = i + 2;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
        if (end < out.size() && out[end] == 'r') regions.push_back(out.substr(i + 2, end - i - 2));
    }
    return regions;
}

// The region stays set while the same band scrolls again; another band
// sets its own; a forgotten screen, whose terminal may hold any region,
// gives the whole screen back before it is drawn again.
TEST(FrameWriter, TheScrollRegionIsKeptUntilAnotherIsNeeded) {
    ShownScreen shown;
    TinyTerminal terminal(80, 50, true);
    terminal.feed("\x1b[5;9r");  // left by someone else
    const auto show = [&](const Grid& grid) {
        const std::string out = write(shown, grid);
        terminal.feed(out);
        EXPECT_EQ(terminal.differenceFrom(grid, true), "");
        return out;
    };
    EXPECT_EQ(regionsSet(show(viewerScreen(80, 50, 100))), std::vector<std::string>{""});
    EXPECT_EQ(regionsSet(show(viewerScreen(80, 50, 101))), std::vector<std::string>{"2;49"});
    EXPECT_EQ(regionsSet(show(viewerScreen(80, 50, 102))), std::vector<std::string>{});
    EXPECT_EQ(regionsSet(show(viewerScreen(80, 50, 100))), std::vector<std::string>{});
    // A page on fewer rows: another band.
    Grid shorter = viewerScreen(80, 50, 100);
    Grid moved = viewerScreen(80, 50, 101);
    for (int row = 30; row < 50; ++row)
        for (int column = 0; column < 80; ++column) {
            shorter.set(column, row, '-', 0x70);
            moved.set(column, row, '-', 0x70);
        }
    EXPECT_EQ(regionsSet(show(shorter)), std::vector<std::string>{});
    EXPECT_EQ(regionsSet(show(moved)), std::vector<std::string>{"2;30"});
    shown.forget();
    terminal.feed("\x1b[7;8r");
    EXPECT_EQ(regionsSet(show(viewerScreen(80, 50, 103))), std::vector<std::string>{""});
    EXPECT_EQ(terminal.scrolls, 5);  // 1 + 1 + 2 back + 1
}

// The view's Down with the cursor on its last row, as the viewer keeps
// it: the cursor already stands on the region's bottom row, so the scroll
// is one LF; the border left of the cursor is written last, which puts the
// cursor in its place.
TEST(FrameWriter, ARepeatedScrollStartsWhereTheCursorStands) {
    ShownScreen shown;
    TinyTerminal terminal(80, 50, true);
    std::string out;
    for (int first = 100; first < 104; ++first) {
        Grid grid = viewerScreen(80, 50, first);
        grid.cursorColumn = 1;
        grid.cursorRow = 48;
        out = write(shown, grid);
        terminal.feed(out);
        ASSERT_EQ(terminal.differenceFrom(grid, true), "") << first;
    }
    EXPECT_EQ(out.rfind("\x1b[?25l\n\x1b[37m moves", 0), 0u) << out;
    EXPECT_NE(out.rfind("\x1b[49H\xe2\x95\x91\x1b[?25h"), std::string::npos) << out;
}

// A page of new rows beside the border: each row's text is reached from
// the row's start with TAB, to the tab stop the whole redraw set in the
// second column; a forgotten screen sets it again, and a writer not allowed
// to own the stop sends no TAB.
TEST(FrameWriter, NewRowsReachTheSecondColumnWithATab) {
    // A bordered window whose rows begin right after the border.
    const auto page = [](int first) {
        Grid grid(80, 50);
        for (int row = 1; row < 49; ++row) {
            grid.set(0, row, '\xb3', 0x1F);
            const std::string text =
                std::to_string(first + row * 7) + " entry" + std::string(std::size_t(row % 9), '-');
            for (std::size_t i = 0; i < text.size(); ++i) grid.set(1 + int(i), row, text[i], 0x17);
        }
        grid.cursorColumn = 1;
        grid.cursorRow = 1;
        return grid;
    };
    for (const bool ownTabStop : {true, false}) {
        const FrameWriterOptions options{true, ColourProfile::ANSI_16, true, ownTabStop};
        ShownScreen shown;
        TinyTerminal terminal(80, 50, true);
        for (const int first : {100, 148, 196}) {
            const Grid grid = page(first);
            const std::string out = write(shown, grid, options);
            terminal.feed(out);
            ASSERT_EQ(terminal.differenceFrom(grid, true), "") << first << " " << ownTabStop;
            EXPECT_EQ(out.find("\x1b[1;2H\x1bH") != std::string::npos, ownTabStop && first == 100) << out;
            if (first == 100) continue;
            EXPECT_EQ(out.find("\r\t") != std::string::npos, ownTabStop) << out;
            EXPECT_EQ(out.find('\t') != std::string::npos, ownTabStop) << out;
        }
        shown.forget();
        const std::string again = write(shown, page(100), options);
        EXPECT_EQ(again.find("\x1b[1;2H\x1bH") != std::string::npos, ownTabStop);
    }
}

// Random screens, each a window onto a random page at a random offset from
// the last, with fixed rows around it, borders that change and cells
// changed here and there: after every frame the terminal shows it exactly.
TEST(FrameWriter, TerminalShowsEveryFrameAfterRandomScrolls) {
    std::mt19937 random(20240611);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static const char GLYPHS[] = "abcdefgh .,\xb0\xb3\xc4\xc9\xdb\x82\x01\x1a";
    int scrolls = 0;
    int frames = 0;
    for (int round = 0; round < 60; ++round) {
        const int width = pick(3, 30);
        const int height = pick(2, 16);
        const bool utf8 = round % 3 != 0;
        FrameWriterOptions options{utf8, ColourProfile::ANSI_16, false, round % 2 == 0};
        options.repeat = round % 4 < 2;
        std::vector<std::vector<ScreenCell>> page(std::size_t(height * 4));
        for (auto& line : page) {
            for (int c = 0; c < width; ++c)
                line.push_back(
                    ScreenCell{std::uint8_t(GLYPHS[pick(0, sizeof GLYPHS - 2)]), std::uint16_t(pick(0, 3) == 0 ? 0x1E
                                                                                               : pick(0, 1)    ? 0x17
                                                                                                            : 0x9F)});
            // Runs of one glyph, as a border or a rule has them.
            if (pick(0, 2) == 0) {
                const int from = pick(0, width - 1);
                std::fill(line.begin() + from, line.begin() + pick(from, width - 1) + 1, line[std::size_t(from)]);
            }
        }
        Grid fixed(width, height);
        for (ScreenCell& cell : fixed.cells) cell = ScreenCell{std::uint8_t(GLYPHS[pick(0, 7)]), 0x70};
        const int bandTop = pick(0, height - 1);
        const int bandBottom = pick(bandTop, height - 1);
        int offset = pick(0, height * 2);
        ShownScreen shown;
        TinyTerminal terminal = TinyTerminal::like(width, height, options);
        // A region and a cursor left by what ran before, kept by the
        // terminal through a forgotten screen.
        const std::string stray = "\x1b[" + std::to_string(pick(1, height)) + ";" + std::to_string(pick(1, height)) +
                                  "r\x1b[" + std::to_string(pick(1, height)) + ";" + std::to_string(pick(1, width)) +
                                  "H";
        terminal.feed(stray);
        for (int step = 0; step < 25; ++step, ++frames) {
            if (pick(0, 12) == 0) {
                shown.forget();
                terminal.feed(stray);
            }
            offset = std::clamp(offset + (pick(0, 4) ? pick(-3, 3) : pick(-height, height)), 0, height * 3);
            Grid grid = fixed;
            for (int row = bandTop; row <= bandBottom; ++row)
                for (int c = 0; c < width; ++c)
                    grid.cells[std::size_t(row * width + c)] = page[std::size_t(offset + row)][std::size_t(c)];
            if (pick(0, 1))
                for (int row = 0; row < height; ++row) grid.set(width - 1, row, pick(0, 2) ? '\xb0' : '\xdb', 0x1F);
            for (int edits = pick(0, 3); edits > 0; --edits)
                grid.set(pick(0, width - 1), pick(0, height - 1), GLYPHS[pick(0, sizeof GLYPHS - 2)], pick(0, 255));
            grid.cursorVisible = pick(0, 1);
            grid.cursorColumn = pick(0, width - 1);
            grid.cursorRow = pick(0, height - 1);
            const std::string out = write(shown, grid, options);
            terminal.feed(out);
            const std::string difference = terminal.differenceFrom(grid, utf8);
            ASSERT_EQ(difference, "") << "round " << round << " step " << step << " " << width << "x" << height;
        }
        scrolls += terminal.scrolls;
    }
    // The moves were taken often enough for the check to mean something.
    EXPECT_GT(scrolls, frames / 10) << scrolls << " of " << frames;
}

// A resize draws the screen whole.  Where the terminal erases with the
// background colour, the clear is made in the colour of most blanks, and
// only the cells that differ from it are written: the text, the frame and
// the scroll bar, no run of the view's blanks.  The terminal shows the
// frame exactly either way.
TEST(FrameWriter, AResizeWritesOnlyWhatDiffersFromTheClearedScreen) {
    std::size_t bytes[2] = {0, 0};
    for (const bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "background erase" : "blanks written");
        const FrameWriterOptions options{true, ColourProfile::ANSI_16, erase};
        ShownScreen shown;
        TinyTerminal small(80, 50, true, erase);
        small.feed(write(shown, viewerScreen(80, 50, 0), options));
        TinyTerminal large(100, 60, true, erase);
        const Grid grown = viewerScreen(100, 60, 0);
        const std::string out = write(shown, grown, options);
        large.feed(out);
        EXPECT_EQ(large.differenceFrom(grown, true), "");
        EXPECT_EQ(out.find("X") == std::string::npos && out.find(std::string(12, ' ')) == std::string::npos, erase)
            << out;
        bytes[erase] = out.size();
    }
    EXPECT_LT(bytes[1], bytes[0] * 3 / 4);
}

// Runs of one glyph in one colour, where REP, ECH and EL may pay: runs of
// 1, 2, 3 and many, around REP's break-even for one-byte glyphs, at a row's
// end, across a colour change, blanks in another colour than the fill, a
// scroll bar down the last column, a cursor inside a run and rows of 300
// columns (counts of three digits).
struct Run {
    int row, column, count;
    char glyph;
    int colour;
};

Grid gridOfRuns(int width, int height, std::initializer_list<Run> runs, int thumb) {
    Grid grid(width, height);
    for (int row = 1; row + 1 < height; ++row) grid.set(width - 1, row, row == thumb ? '\xdb' : '\xb0', 0x1F);
    for (const Run& run : runs)
        for (int c = run.column; c < std::min(width, run.column + run.count); ++c)
            grid.set(c, run.row, run.glyph, run.colour);
    return grid;
}

// Each frame drawn after the one before on terminals with and without each
// form, UTF-8 or not, erasing in colour or not: the terminal shows every
// frame exactly and is sent no form it lacks; REP is taken wherever the
// terminal has it, and makes the frames shorter.
TEST(FrameWriter, RunsShowExactlyWithAndWithoutEachForm) {
    constexpr int WIDTH = 300, HEIGHT = 12;
    std::vector<Grid> frames;
    frames.push_back(gridOfRuns(WIDTH, HEIGHT,
                                {
                                    {0, 0, WIDTH, '\xcd', 0x1F},  // a border the whole row, last cell included
                                    {1, 5, 1, '\xc4', 0x17},
                                    {1, 7, 2, '\xc4', 0x17},
                                    {1, 10, 3, '\xc4', 0x17},
                                    {1, 14, 120, '\xc4', 0x17},
                                    {2, 1, 5, '*', 0x17},  // one-byte glyphs: 5 and 6 copies
                                    {2, 7, 6, '*', 0x17},
                                    {2, 13, 7, '*', 0x1E},  // the same glyph in another colour goes on
                                    {2, 20, 9, '*', 0x17},
                                    {3, 250, 49, ' ', 0x70},  // blanks to the scroll bar in another colour
                                    {4, 20, 30, ' ', 0x70},   // blanks mid-row, then in a third colour
                                    {4, 50, 13, ' ', 0x4F},
                                    {5, 40, 100, '\xcd', 0x1F},  // the cursor's row: the cell left of it is held back
                                    {6, 1, 298, '\xb1', 0x17},
                                    {7, 200, WIDTH, ' ', 0x70},  // blanks to the row's end, the scroll bar's cell too
                                    {11, 0, 60, ' ', 0x70},      // a footer
                                },
                                3));
    frames.back().cursorVisible = true;
    frames.back().cursorColumn = 90;
    frames.back().cursorRow = 5;
    // The next frame: the thumb moves, runs grow and shrink, part of a run
    // changes colour and one cell in the middle of another changes.
    frames.push_back(gridOfRuns(WIDTH, HEIGHT,
                                {
                                    {0, 0, WIDTH, '\xcd', 0x1F},
                                    {1, 5, 3, '\xc4', 0x17},
                                    {1, 14, 150, '\xc4', 0x17},
                                    {1, 70, 1, 'x', 0x17},
                                    {2, 1, 28, '*', 0x17},
                                    {3, 240, 59, ' ', 0x70},
                                    {4, 20, 43, ' ', 0x4F},
                                    {5, 40, 100, '\xcd', 0x1F},
                                    {5, 60, 20, '\xcd', 0x1E},
                                    {6, 1, 298, '\xb1', 0x17},
                                    {8, 100, 199, '\xdb', 0x1F},  // a run that meets the scroll bar's cell alike
                                    {11, 0, WIDTH, ' ', 0x70},
                                },
                                8));
    frames.back().cursorVisible = true;
    frames.back().cursorColumn = 41;
    frames.back().cursorRow = 5;
    std::size_t bytesWithRepeat[2][2] = {}, bytesWithout[2][2] = {};
    for (int forms = 0; forms < 8; ++forms)
        for (const bool utf8 : {true, false})
            for (const bool erase : {false, true}) {
                FrameWriterOptions options{utf8, ColourProfile::ANSI_16, erase};
                options.eraseCharacters = (forms & 1) != 0;
                options.eraseLine = (forms & 2) != 0;
                options.repeat = (forms & 4) != 0;
                SCOPED_TRACE("forms " + std::to_string(forms) + (utf8 ? " utf8" : " ascii") +
                             (erase ? " erase" : ""));
                ShownScreen shown;
                TinyTerminal terminal = TinyTerminal::like(WIDTH, HEIGHT, options);
                std::size_t bytes = 0;
                // Each frame from the one before, then the first again, then
                // the first once more on a screen forgotten.
                for (const int f : {0, 1, 0, -1}) {
                    if (f < 0) shown.forget();
                    const Grid& grid = frames[std::size_t(std::max(f, 0))];
                    const std::string out = write(shown, grid, options);
                    terminal.feed(out);
                    ASSERT_EQ(terminal.differenceFrom(grid, utf8), "") << "frame " << f;
                    bytes += out.size();
                }
                EXPECT_EQ(terminal.repeats > 0, options.repeat);
                if ((forms & 3) == 3) (options.repeat ? bytesWithRepeat : bytesWithout)[utf8][erase] = bytes;
            }
    // Without UTF-8 every glyph is one byte and the box runs are repeated
    // too; with it, the blanks and the stars.
    for (const bool erase : {false, true}) {
        EXPECT_LT(bytesWithRepeat[0][erase] * 2, bytesWithout[0][erase]) << erase;
        EXPECT_LT(bytesWithRepeat[1][erase], bytesWithout[1][erase]) << erase;
    }
}

// The screen layer's output calls, flushed through the writer into the
// small terminal: a device as the terminal console is, less the terminal.
class WriterDevice final : public ConsoleDevice {
public:
    WriterDevice(int width, int height, FrameWriterOptions options)
        : width(width),
          height(height),
          options(options),
          terminal(TinyTerminal::like(width, height, options)) {}

    void start() override {}
    void stop() override {}
    int columns() override { return width; }
    int rows() override { return height; }
    std::string readKey() override { return {}; }
    MouseReading readMouse() override { return {-1, -1, -1, -1}; }
    void present(const ScreenFrame& frame) override {
        std::string out;
        writeFrame(shown, frame, options, out);
        terminal.feed(out);
        last = out;
        if (frame.move.lines != 0) ++movesTold;
    }
    int wait(double) override { return 0; }
    double now() override { return 0; }
    unsigned takeEvents() override { return 0; }

    int width, height;
    FrameWriterOptions options;
    ShownScreen shown;
    TinyTerminal terminal;
    std::string last;
    int movesTold = 0;
};

Grid screenGrid(int width, int height) {
    Grid grid(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const ScreenCell cell = screenCellAt(column, row);
            grid.set(column, row, static_cast<char>(cell.character), cell.attribute);
        }
    int column = 0, row = 0;
    getCursorPosition(&column, &row);
    grid.cursorColumn = column;
    grid.cursorRow = row;
    grid.cursorVisible = isCursorVisible() != 0;
    return grid;
}

// Random writes and random moves of blocks of rows, several between two
// flushes at times: after every flush the terminal shows the screen
// layer's grid exactly, with and without background erase.
TEST(FrameWriter, DamageAndMovesFromTheScreenLayerShowEveryFrame) {
    std::mt19937 random(77);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static const char glyphs[] = "ab  \xb0\xdb .";
    int moves = 0;
    for (int round = 0; round < 40; ++round) {
        const int width = pick(4, 40);
        const int height = pick(3, 20);
        const bool erase = round % 2 == 0;
        FrameWriterOptions options{round % 3 != 0, ColourProfile::ANSI_16, erase};
        options.repeat = round % 4 < 2;
        options.eraseCharacters = round % 5 != 0;
        options.eraseLine = round % 7 != 0;
        WriterDevice device(width, height, options);
        screenUseDevice(&device);
        for (int step = 0; step < 30; ++step) {
            for (int change = pick(0, 4); change > 0; --change) {
                if (pick(0, 2) == 0) {
                    const int left = pick(0, width - 1), top = pick(0, height - 1);
                    scrollRect(left, top, pick(1, width - left), pick(1, height - top), pick(-3, 3));
                    continue;
                }
                std::vector<ScreenCell> row(std::size_t(pick(1, width)));
                const std::uint16_t colour = std::uint16_t(pick(0, 1) ? 0x17 : 0x1E);
                for (ScreenCell& cell : row)
                    cell = ScreenCell{std::uint8_t(glyphs[pick(0, sizeof glyphs - 2)]), colour};
                putCells(pick(-2, width - 1), pick(0, height - 1), row.data(), int(row.size()));
            }
            setCursorPosition(pick(0, width - 1), pick(0, height - 1));
            setCursorVisible(pick(0, 1));
            screenFlush();
            ASSERT_EQ(device.terminal.differenceFrom(screenGrid(width, height), device.options.utf8), "")
                << "round " << round << " step " << step << " " << width << "x" << height;
        }
        moves += device.movesTold;
        screenUseDevice(nullptr);
    }
    EXPECT_GT(moves, 100);
}

// The viewer's one-line scroll as the view makes it: the block inside the
// frame moves, one row is drawn.  The terminal scrolls; where it fills with
// the background colour, the new row's trailing blanks cost nothing.
TEST(FrameWriter, AToldMoveScrollsAndBlanksAreErased) {
    std::size_t written = 0;
    for (const bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "background erase" : "blanks written");
        WriterDevice device(80, 50, {true, ColourProfile::ANSI_16, erase});
        screenUseDevice(&device);
        const Grid before = viewerScreen(80, 50, 100);
        for (int row = 0; row < 50; ++row) putCells(0, row, &before.cells[std::size_t(row * 80)], 80);
        screenFlush();
        const auto down = [&](int first) {
            const Grid after = viewerScreen(80, 50, first);
            scrollRect(1, 1, 78, 48, 1);
            putCells(1, 48, &after.cells[std::size_t(48 * 80 + 1)], 78);
            for (int row = 1; row < 49; ++row) putCells(79, row, &after.cells[std::size_t(row * 80 + 79)], 1);
            screenFlush();
            EXPECT_EQ(device.terminal.differenceFrom(screenGrid(80, 50), true), "");
        };
        down(101);
        // The new row is written where the scroll left the cursor.
        // (After the fill colour where the terminal fills with it: from the
        // scroll bar's white on blue, the foreground alone.)
        const std::size_t scrolled = device.last.find("\x1b[2;49r\x1b[49H\n");
        ASSERT_NE(scrolled, std::string::npos) << device.last;
        EXPECT_EQ(device.last.substr(0, scrolled), erase ? "\x1b[37m" : "") << device.last;
        down(102);
        EXPECT_EQ(regionsSet(device.last), std::vector<std::string>{}) << device.last;
        // The row's 31 trailing blanks: written, or left as the terminal
        // filled the row that came in (which costs two colour changes).
        EXPECT_EQ(device.last.find(std::string(31, ' ')) == std::string::npos, erase) << device.last;
        if (erase) {
            EXPECT_LT(device.last.size(), written) << device.last;
        }
        written = device.last.size();
        screenUseDevice(nullptr);
    }
}

TEST(ColourMap, ConsoleColoursAsSgr) {
    struct Case {
        int attribute;
        ColourProfile profile;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, ColourProfile::ANSI_16, "\x1b[37;40m"},
        {0x1F, ColourProfile::ANSI_16, "\x1b[97;44m"},   // white on blue
        {0x41, ColourProfile::ANSI_16, "\x1b[34;41m"},   // blue on red: red and blue swap
        {0x36, ColourProfile::ANSI_16, "\x1b[33;46m"},   // brown on cyan
        {0x9E, ColourProfile::ANSI_16, "\x1b[93;104m"},  // yellow on light blue
        {0xF0, ColourProfile::ANSI_16, "\x1b[30;107m"},
        {0x07, ColourProfile::LINUX_CONSOLE, "\x1b[22;37;40m"},
        {0x1F, ColourProfile::LINUX_CONSOLE, "\x1b[1;37;44m"},
        {0x9E, ColourProfile::LINUX_CONSOLE, "\x1b[1;33;44m"},  // no bright background there
        {0xC4, ColourProfile::LINUX_CONSOLE, "\x1b[22;31;41m"},
        // No colours: /bw's light grey bars as reverse video, bright text
        // as bold where the terminal has it.
        {0x07, ColourProfile::MONOCHROME, "\x1b[0m"},
        {0x70, ColourProfile::MONOCHROME, "\x1b[0;7m"},
        {0x0F, ColourProfile::MONOCHROME, "\x1b[0;1m"},
        {0x7F, ColourProfile::MONOCHROME, "\x1b[0;1;7m"},
        {0x0F, ColourProfile::MONOCHROME_NO_BOLD, "\x1b[0m"},
        {0x1F, ColourProfile::MONOCHROME, "\x1b[0;1;7m"},  // a colour given anyway is still no colour code
    };
    for (const Case& c : cases) {
        std::string out;
        appendColourSgr(out, CellAttribute(c.attribute), c.profile);
        EXPECT_EQ(out, c.sgr) << std::hex << c.attribute;
    }
}

// A change of colour says only what differs from the colour the terminal
// is known to draw with; from an unknown one it says both.
TEST(ColourMap, ChangesSayOnlyWhatDiffers) {
    struct Case {
        int from;
        int to;
        ColourProfile profile;
        const char* sgr;
    };
    const Case cases[] = {
        {-1, 0x1F, ColourProfile::ANSI_16, "\x1b[97;44m"},
        {0x17, 0x1F, ColourProfile::ANSI_16, "\x1b[97m"},  // the foreground only
        {0x1F, 0x4F, ColourProfile::ANSI_16, "\x1b[41m"},  // the background only
        {0x1F, 0x30, ColourProfile::ANSI_16, "\x1b[30;46m"},
        {0x1F, 0x1F, ColourProfile::ANSI_16, ""},
        {0x17, 0x1F, ColourProfile::LINUX_CONSOLE, "\x1b[1m"},  // bright is bold there
        {0x1F, 0x16, ColourProfile::LINUX_CONSOLE, "\x1b[22;33m"},
        {0x1F, 0x9F, ColourProfile::LINUX_CONSOLE, ""},             // no bright background there
        {0x1F, 0x4E, ColourProfile::LINUX_CONSOLE, "\x1b[33;41m"},  // still bold
        {0x07, 0x70, ColourProfile::MONOCHROME, "\x1b[0;7m"},
        {0x70, 0x07, ColourProfile::MONOCHROME, "\x1b[0m"},
        {0x07, 0x02, ColourProfile::MONOCHROME, ""},  // two colours that look alike without colour
    };
    for (const Case& c : cases) {
        std::string out;
        appendColourChange(out, c.from, CellAttribute(c.to), c.profile);
        EXPECT_EQ(out, c.sgr) << std::hex << c.from << " " << c.to;
    }
}

// With synchronized output each frame that writes anything comes between
// "CSI ? 2026 h" and "l", once, whole; one that writes nothing stays empty.
TEST(FrameWriter, SynchronizedFramesAreWrappedWhole) {
    constexpr std::string_view BEGIN = "\x1b[?2026h", END = "\x1b[?2026l";
    FrameWriterOptions options;
    options.synchronized = true;
    ShownScreen shown;
    Grid grid(20, 5);
    grid.set(3, 2, 'x', 0x1F);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string out = write(shown, grid, options);
        ASSERT_GT(out.size(), BEGIN.size() + END.size());
        EXPECT_EQ(out.substr(0, BEGIN.size()), BEGIN);
        EXPECT_EQ(out.substr(out.size() - END.size()), END);
        EXPECT_EQ(out.find(BEGIN, 1), std::string::npos);
        EXPECT_EQ(out.find(END), out.size() - END.size());
        grid.set(round, 0, char('a' + round));  // the next frame changes a cell
    }
    write(shown, grid, options);
    EXPECT_EQ(write(shown, grid, options), "");
    options.synchronized = false;
    grid.set(0, 4, 'z');
    EXPECT_EQ(write(shown, grid, options).find("2026"), std::string::npos);
}

TEST(GlyphTable, CodePage437) {
    struct Case {
        int byte;
        char32_t unicode;
        char fallback;
        bool lineDrawing;
    };
    const Case cases[] = {
        {0x00, U' ', ' ', false}, {0x01, U'☺', 'o', false}, {0x04, U'♦', '`', true},  {0x0A, U'◙', '#', false},
        {0x1A, U'→', '>', false}, {0x1F, U'▼', 'v', false}, {0x41, U'A', 'A', false}, {0x7F, U'⌂', '^', false},
        {0x80, U'Ç', 'C', false}, {0x82, U'é', 'e', false}, {0x9C, U'£', '}', true},  {0xB0, U'░', 'a', true},
        {0xB3, U'│', 'x', true},  {0xBA, U'║', 'x', true},  {0xC4, U'─', 'q', true},  {0xC9, U'╔', 'l', true},
        {0xCE, U'╬', 'n', true},  {0xD9, U'┘', 'j', true},  {0xDB, U'█', '#', false}, {0xE3, U'π', '{', true},
        {0xF1, U'±', 'g', true},  {0xFA, U'·', '~', true},  {0xFE, U'■', '#', false}, {0xFF, U'\u00A0', ' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(cp437ToUnicode(std::uint8_t(c.byte)), c.unicode);
        const FallbackGlyph glyph = cp437Fallback(std::uint8_t(c.byte));
        EXPECT_EQ(glyph.character, c.fallback);
        EXPECT_EQ(glyph.lineDrawing, c.lineDrawing);
    }
    // The upper half maps back byte for byte; the control glyphs never do.
    for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(unicodeToCp437(cp437ToUnicode(std::uint8_t(b))), b);
    for (int b = 1; b < 0x20; ++b) EXPECT_EQ(unicodeToCp437(cp437ToUnicode(std::uint8_t(b))), -1);
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
}

}  // namespace
