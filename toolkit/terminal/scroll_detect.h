// Finds, between what the terminal shows and the next frame, a band of
// full-width rows that moved up or down, so that the terminal's own
// scrolling can move them instead of the writer sending every cell again.
#pragma once

#include "toolkit/terminal/frame_writer.h"

// Rows `top` to `bottom` (0-based, inclusive, full width) shift by `lines`:
// up when positive, so that row r then shows what row r + lines showed,
// down when negative.  The |lines| rows that scroll in hold nothing known.
// `lines` 0 means no move.
struct ScrollMove {
    int top = 0;
    int bottom = 0;
    int lines = 0;
};

// The move that saves the most bytes, by an estimate of what the writer
// sends for each row with and without it; no move when none saves any.
// `shown` must be known and of the frame's size, with at least
// width * height cells in `frame`.
ScrollMove findScrollMove(const ShownScreen& shown, const ScreenFrame& frame, bool utf8);

// Makes `shown` describe the terminal after it carried out `move`: the
// band's rows shifted, the rows scrolled in marked unknown.
void applyScrollMove(ShownScreen& shown, const ScrollMove& move);
