/*
 * Builds the main screen, keeps its layout and footer current, and takes it down again. Building
 * places and links the windows, pushes the desktop and goes to the first page before the footer
 * clock starts. Later work is passed on partly through window flags: a notice only marks windows
 * for the next refresh, while a new layout or an expired footer repaints at once. The footer
 * depends on two timers, the start-up delay and the end of a notice.
 */
#include "app/main_screen.h"

#include "toolkit/module_state.h"
#include "toolkit/screen.h"
#include "view/history.h"
#include "view/link_follow.h"
#include "view/navigation.h"
#include "view/page_windows.h"

const char* const STARTUP_FOOTER = "dravik v" DRAVIK_VERSION " - Copyright (c) 2026 The dravik developers";
const char* const KEY_SUMMARY_FOOTER = "F1=Help   F2=TOC   ESC=Exit   ENTER=Follow Link   DEL=Back";

int exitRequested = 0;

namespace {

constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;

// Serves the first build and later layouts alike; the size stored at the end is what the loops
// compare with the screen to notice a resize.
void placeWindows(MainScreen& screen, int width, int height) {
    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    initWindow(nullptr, &screen.desktop, 0, 0, width, height, fore, back, NEW_WINDOW, 0);
    initWindow(&screen.desktop, &screen.titleBar, 0, 0, width, height, fore, back,
               NEW_WINDOW | TB_NO_FILL | TB_CLOSE_BOX, 0);
    placePageWindows(&screen.desktop, &screen.scrollBar, &screen.view, width, height);
    screen.laidOutWidth = width;
    screen.laidOutHeight = height;
}

const char* usualFooter(const MainScreen& screen) { return screen.footerPending ? STARTUP_FOOTER : KEY_SUMMARY_FOOTER; }

const int mainScreenStateReset = registerStateReset([] { exitRequested = 0; });

}  // namespace

// A close message only raises the flag; the main loop asks for confirmation after the input is
// handled and clears the flag itself.
int desktopHandler(Window*, const WindowMessage* message) {
    if (message == nullptr || message->code != MSG_CLOSE) return 0;
    exitRequested = 1;
    return 1;
}

void buildMainScreen(MainScreen& screen, const std::string& programDirectory, HelpFile& helpFile) {
    screen.programDirectory = programDirectory;
    screen.helpFile = &helpFile;
    setTextFileDirectory(programDirectory);
    placeWindows(screen, screenWidth(), screenHeight());
    screen.desktop.handler = desktopHandler;
    screen.titleBar.handler = titleBarHandler;
    screen.titleBar.title = "Zandrelic Manual";
    screen.titleBar.footer = STARTUP_FOOTER;
    addChild(&screen.desktop, &screen.titleBar);
    buildPageWindows(&screen.desktop, &screen.scrollBar, &screen.view, screenWidth(), screenHeight());
    screen.view.helpFile = &helpFile;
    screen.view.loops = &screen.loops;
    pushTopLevel(&screen.desktop);
    resetHistory();
    // A big first page shows its first screen as soon as that is known.
    goToTopic(&screen.view, "DocToc", [&screen] {
        refreshMainScreen(screen);
        screenFlush();
    });
    exitRequested = 0;
    screen.footerPending = 1;
    // Taken after goToTopic returns, so time spent there does not shorten the start-up footer's
    // stay.
    screen.loopStartTime = screenClock();
    screen.noticeEnd = -1.0;
}

void refreshMainScreen(MainScreen& screen) {
    repaintChildren(&screen.desktop, 0);
    if (screen.view.flags & WF_CURSOR) placeCursor(&screen.view);
}

void layOutMainScreen(MainScreen& screen) {
    placeWindows(screen, screenWidth(), screenHeight());
    HelpView& view = screen.view;
    // A page of 100 lines in a view 23 rows high gives 78 here; a page shorter than the view gives
    // zero or less.
    setScrollRange(&screen.scrollBar, 0, view.document.lineCount - view.height + 1);
    snapshotPosition(&view);
    commitMove(&view, MOVED_LEFT | MOVED_RIGHT | MOVED_UP | MOVED_DOWN);
    // The scroll bar's slots changed with its height even when topLine did not.
    setScrollPosition(&screen.scrollBar, view.topLine);
    repaintChildren(&screen.desktop, 1);
    // refreshMainScreen places the cursor only while this flag is set.
    view.flags |= WF_CURSOR;
}

void tearDownMainScreen(MainScreen& screen) {
    removeTopLevel(&screen.desktop);
    freeDocument(&screen.view.document);
    screen.view.page = PageRef{};
    screen.titleBar.title.clear();
    screen.titleBar.footer.clear();
}

void showFooterNotice(MainScreen& screen, const std::string& text) {
    screen.titleBar.footer = text;
    screen.titleBar.flags |= WF_REDRAW;
    // The frame's right border is drawn with the footer.
    screen.scrollBar.flags |= WF_REDRAW;
    screen.noticeEnd = screenClock() + NOTICE_TIME;
}

void updateFooter(MainScreen& screen) {
    const double now = screenClock();
    bool changed = false;
    if (screen.footerPending && now - screen.loopStartTime > FOOTER_DELAY) {
        screen.footerPending = 0;
        // A notice still standing is not cut short by the start-up footer's end. One shown at 3 s
        // lasts to 7 s: just past 5 s only footerPending drops, and past 7 s the key summary
        // appears.
        changed = screen.noticeEnd < 0;
    }
    if (screen.noticeEnd >= 0 && now > screen.noticeEnd) {
        screen.noticeEnd = -1.0;
        changed = true;
    }
    if (!changed) return;
    screen.titleBar.footer = usualFooter(screen);
    repaintChildren(&screen.desktop, 1);
}
