// Turns the frame the screen layer hands over into the escape bytes that
// make the terminal show it, given what the terminal shows already.  Pure:
// no terminal is touched, so the output can be examined byte by byte.
#pragma once

#include "toolkit/console_device.h"
#include "toolkit/terminal/colour_map.h"

#include <string>
#include <vector>

struct FrameWriterOptions {
    bool utf8 = true;  // glyphs as UTF-8; else ASCII and VT100 line drawing
    ColourProfile colours = ColourProfile::ANSI_16;
};

// What the terminal shows, as far as the writer knows: the last frame sent
// and the colour the terminal draws with.  Until the first frame, and after
// forget(), nothing is known and the next frame is drawn whole.
struct ShownScreen {
    bool known = false;
    int width = 0;
    int height = 0;
    std::vector<ScreenCell> cells;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = true;  // assumed shown until a frame hides it
    int colour = -1;            // attribute last selected; -1 when unknown

    void forget() {
        known = false;
        cursorVisible = true;
        colour = -1;
    }
};

// Appends to `out` the bytes that turn `shown` into `frame` and makes
// `shown` describe the result.  Only changed cells are written; a frame of
// another size than the one shown, or an unknown screen, is drawn whole.
void writeFrame(ShownScreen& shown, const ScreenFrame& frame, const FrameWriterOptions& options,
                std::string& out);
