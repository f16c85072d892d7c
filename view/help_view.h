// The window in which one page is read: its record, its drawing, and the
// clamping through which every change of its cursor or scroll passes.
#pragma once

#include "pages/text_document.h"
#include "pages/text_search.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"
#include "view/page_ref.h"

#include <cstdint>
#include <string>

class HelpFile;
class LoopStack;
struct ScrollBar;

inline constexpr int MAX_COLUMN = 1024;
// Ctrl+PgDn may scroll the view past MAX_COLUMN, where it shows only blank
// cells; the scroll stops here, far beyond anything visible, so that
// adding one more view width can never overflow.
inline constexpr int MAX_LEFT_COLUMN = 1 << 20;
inline constexpr double REPEAT_INTERVAL = 0.05;  // seconds

// How the view turns page bytes into cells.
inline constexpr std::int32_t RENDER_RAW = 0;     // every byte its own glyph
inline constexpr std::int32_t RENDER_MARKUP = 2;  // colours, links and anchors applied

inline constexpr int MOVED_LEFT = 1;
inline constexpr int MOVED_RIGHT = 2;
inline constexpr int MOVED_UP = 4;
inline constexpr int MOVED_DOWN = 8;
inline constexpr int SCROLL_ONLY = 0x80;

inline constexpr std::int32_t NO_PRESS = INT32_MIN;  // no press cell

struct HelpView : Window {
    PageRef page;  // the page shown
    // The help file the view's topics are read from; not owned.
    HelpFile* helpFile = nullptr;
    // The loops running while the view is shown, for the boxes it opens
    // (a page not found); not owned.  Null: a box opens over nothing.
    LoopStack* loops = nullptr;
    std::int32_t cursorLine = 0;
    std::int32_t cursorColumn = 0;
    std::int32_t topLine = 0;
    std::int32_t leftColumn = 0;
    std::int32_t renderMode = RENDER_RAW;
    TextDocument document;
    // The page the last load replaced.  Giving a large page back to the
    // system costs a few milliseconds, which the new page should not wait
    // for: it goes at the view's next drawing after the one that showed the
    // new page, or at the next load.
    TextDocument replaced;
    bool replacedShown = false;
    ScrollBar* scrollBar = nullptr;
    SearchText highlight;  // matches drawn highlighted; empty for none
    // The match the cursor was last taken to, drawn apart from the others
    // until the page or the highlight changes; line -1 for none.
    std::int32_t currentMatchLine = -1;
    ColumnRange currentMatch;
    // The document cell of the last press, before clamping; unset until the
    // first press (and after a load), so that a release alone, or one on a
    // page the press was not made on, never follows a link.
    std::int32_t pressColumn = NO_PRESS;
    std::int32_t pressLine = NO_PRESS;
};

void drawHelpView(HelpView* view);
// Keeps the view's document as the replaced page (releasing the one kept
// before) and puts `document` in its place.
void replaceDocument(HelpView* view, TextDocument document);
void releaseReplacedPage(HelpView* view);
// The view's rows on the screen no longer show the page as last drawn
// (a new document, a change of how rows are built): the next drawing
// builds every row.
void forgetDrawnRows();
void placeCursor(HelpView* view);
void snapshotPosition(HelpView* view);
void commitMove(HelpView* view, int flags);
void moveCursorTo(HelpView* view, int column, int line);
void scrollViewTo(HelpView* view, int leftColumn, int topLine);
int lineDisplayWidth(HelpView* view, int line);

// Puts the view's module state (position snapshot, drawn rows) back to its
// start values: program start, and each test.
void resetHelpViewState();
