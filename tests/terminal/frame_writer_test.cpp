// The frame writer: what it sends for a changed cell, a colour change, a
// cursor move, a resize and a forgotten screen, and that no byte of a page
// reaches the terminal as a control character.
#include "toolkit/terminal/colour_map.h"
#include "toolkit/terminal/frame_writer.h"
#include "toolkit/terminal/glyph_table.h"

#include <gtest/gtest.h>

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

    Grid(int width, int height) : width(width), height(height), cells(std::size_t(width * height), ScreenCell{' ', 7}) {}

    void set(int column, int row, char character, int attribute = 7) {
        cells[std::size_t(row * width + column)] = ScreenCell{static_cast<std::uint8_t>(character), std::uint16_t(attribute)};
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
    grid.set(19, 4, '\xc9');  // ╔ in the last cell
    EXPECT_EQ(write(shown, grid), "\x1b[5;20H\xe2\x95\x94");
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
    EXPECT_EQ(write(shown, grid), "\x1b[1;1Hd");
}

TEST(FrameWriter, ShortGapsAreRewrittenLongOnesJumped) {
    Grid grid(40, 2);
    ShownScreen shown;
    write(shown, grid);
    grid.set(1, 0, 'A');
    grid.set(4, 0, 'B');   // two unchanged cells between: written again
    grid.set(20, 0, 'C');  // far away: one move
    EXPECT_EQ(write(shown, grid), "\x1b[1;2HA  B\x1b[1;21HC");
    // A gap in another colour than the pen is jumped over, not rewritten.
    grid.set(31, 1, ' ', 0x20);
    grid.set(32, 1, ' ', 0x20);
    write(shown, grid);
    grid.set(11, 1, 'D');
    grid.set(13, 1, 'E');
    grid.set(30, 1, 'G');
    grid.set(33, 1, 'H');
    EXPECT_EQ(write(shown, grid), "\x1b[2;12H\x1b[37;40mD E\x1b[2;31HG\x1b[2;34HH");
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
    EXPECT_EQ(write(shown, grid), "\x1b[3;5H");
    // A change while the cursor shows hides it during the write.
    grid.set(0, 0, 'z');
    EXPECT_EQ(write(shown, grid), "\x1b[?25l\x1b[1;1Hz\x1b[3;5H\x1b[?25h");
    grid.cursorVisible = false;
    EXPECT_EQ(write(shown, grid), "\x1b[?25l");
    // A cursor outside the frame is kept on its edge.
    grid.cursorVisible = true;
    grid.cursorColumn = 50;
    grid.cursorRow = -3;
    EXPECT_EQ(write(shown, grid), "\x1b[1;10H\x1b[?25h");
}

// Every cell of `grid` appears in `out`, in order, after a clear.
void expectWholeRedraw(const std::string& out, const Grid& grid) {
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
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
    EXPECT_EQ(write(shown, grid, ascii), "\x1b[1;1H\x1b(0lq\x1b(Be");
    grid.set(5, 0, '\xbb');  // ╗, ends the frame in line drawing
    EXPECT_EQ(write(shown, grid, ascii), "\x1b[1;6H\x1b(0k\x1b(B");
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

TEST(ColourMap, ConsoleColoursAsSgr) {
    struct Case {
        int attribute;
        ColourProfile profile;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, ColourProfile::ANSI_16, "\x1b[37;40m"},
        {0x1F, ColourProfile::ANSI_16, "\x1b[97;44m"},        // white on blue
        {0x41, ColourProfile::ANSI_16, "\x1b[34;41m"},        // blue on red: red and blue swap
        {0x36, ColourProfile::ANSI_16, "\x1b[33;46m"},        // brown on cyan
        {0x9E, ColourProfile::ANSI_16, "\x1b[93;104m"},       // yellow on light blue
        {0xF0, ColourProfile::ANSI_16, "\x1b[30;107m"},
        {0x07, ColourProfile::LINUX_CONSOLE, "\x1b[22;37;40m"},
        {0x1F, ColourProfile::LINUX_CONSOLE, "\x1b[1;37;44m"},
        {0x9E, ColourProfile::LINUX_CONSOLE, "\x1b[1;33;44m"},  // no bright background there
        {0xC4, ColourProfile::LINUX_CONSOLE, "\x1b[22;31;41m"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendColourSgr(out, CellAttribute(c.attribute), c.profile);
        EXPECT_EQ(out, c.sgr) << std::hex << c.attribute;
    }
}

TEST(GlyphTable, CodePage437) {
    struct Case {
        int byte;
        char32_t unicode;
        char fallback;
        bool lineDrawing;
    };
    const Case cases[] = {
        {0x00, U' ', ' ', false},    {0x01, U'☺', 'o', false},  {0x04, U'♦', '`', true},
        {0x0A, U'◙', '#', false},    {0x1A, U'→', '>', false},  {0x1F, U'▼', 'v', false},
        {0x41, U'A', 'A', false},    {0x7F, U'⌂', '^', false},  {0x80, U'Ç', 'C', false},
        {0x82, U'é', 'e', false},    {0x9C, U'£', '}', true},   {0xB0, U'░', 'a', true},
        {0xB3, U'│', 'x', true},     {0xBA, U'║', 'x', true},   {0xC4, U'─', 'q', true},
        {0xC9, U'╔', 'l', true},     {0xCE, U'╬', 'n', true},   {0xD9, U'┘', 'j', true},
        {0xDB, U'█', '#', false},    {0xE3, U'π', '{', true},   {0xF1, U'±', 'g', true},
        {0xFA, U'·', '~', true},     {0xFE, U'■', '#', false},  {0xFF, U'\u00A0', ' ', false},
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
