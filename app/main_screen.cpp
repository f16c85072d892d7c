#include "app/main_screen.h"

#include "app/commands.h"
#include "app/search_commands.h"
#include "controls/dialog_loop.h"
#include "view/history.h"
#include "view/navigation.h"
#include "toolkit/keys.h"
#include "toolkit/loop_pass.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"
#include "view/help_view_keys.h"
#include "view/link_follow.h"
#include "view/page_windows.h"

#include <algorithm>
#include <array>
#include <string_view>

const char* const STARTUP_FOOTER = "dravik v" DRAVIK_VERSION " - Copyright (c) 2026 The dravik developers";
const char* const KEY_SUMMARY_FOOTER = "F1=Help   F2=TOC   ESC=Exit   ENTER=Follow Link   DEL=Back";

int exitRequested = 0;

namespace {

constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;

enum class GlobalAction {
    Contents,
    HelpText,
    LeaveNow,
    Save,
    RequestExit,
    Repaint,
    Find,
    FindNext,
    FindPrevious,
    TopicFinder,
    SearchManual
};

struct GlobalKey {
    std::string_view bytes;
    GlobalAction action;
};

// Alt forms come both as 255 + scan code and as the small letter + 128.
constexpr GlobalKey GLOBAL_KEYS[] = {
    {KEY_ALT_I, GlobalAction::Contents},
    {KEY_ALT_I_HIGH, GlobalAction::Contents},
    {KEY_F2, GlobalAction::Contents},
    {KEY_F1, GlobalAction::HelpText},
    {KEY_CTRL_X, GlobalAction::LeaveNow},
    {KEY_CTRL_C, GlobalAction::LeaveNow},
    {KEY_CTRL_W, GlobalAction::Save},
    {KEY_ALT_W, GlobalAction::Save},
    {KEY_ALT_W_HIGH, GlobalAction::Save},
    {KEY_ESC, GlobalAction::RequestExit},
    {KEY_ALT_F4, GlobalAction::RequestExit},
    {KEY_ALT_X, GlobalAction::RequestExit},
    {KEY_ALT_X_HIGH, GlobalAction::RequestExit},
    {KEY_CTRL_L, GlobalAction::Repaint},
    {KEY_CTRL_S, GlobalAction::Find},
    {KEY_F7, GlobalAction::Find},
    {KEY_F3, GlobalAction::FindNext},
    {KEY_SHIFT_F3, GlobalAction::FindPrevious},
    {KEY_CTRL_G, GlobalAction::TopicFinder},
    {KEY_ALT_S, GlobalAction::SearchManual},
    {KEY_ALT_S_HIGH, GlobalAction::SearchManual},
    // A key without Alt for it, beside F7's search of the page: terminals
    // and desktops take Alt combinations for themselves.
    {KEY_SHIFT_F7, GlobalAction::SearchManual},
};

const GlobalKey* findGlobalKey(std::string_view key) {
    const auto found = std::find_if(std::begin(GLOBAL_KEYS), std::end(GLOBAL_KEYS),
                                    [&](const GlobalKey& entry) { return entry.bytes == key; });
    return found == std::end(GLOBAL_KEYS) ? nullptr : &*found;
}

// Returns false when the key leaves the loop at once.
bool runGlobalKey(MainScreen& screen, const GlobalKey& key) {
    switch (key.action) {
    case GlobalAction::Contents: goToTopic(&screen.view, "DocToc"); break;
    case GlobalAction::HelpText: goToPage(&screen.view, textFilePage(screen.programDirectory + "dravik.txt")); break;
    case GlobalAction::LeaveNow: return false;
    case GlobalAction::Save: saveTopicAsText(screen); break;
    case GlobalAction::RequestExit: exitRequested = 1; break;
    case GlobalAction::Repaint: screenRedrawAll(); break;
    case GlobalAction::Find: findInPage(screen); break;
    case GlobalAction::FindNext: findAgainInPage(screen, true); break;
    case GlobalAction::FindPrevious: findAgainInPage(screen, false); break;
    case GlobalAction::TopicFinder: goToTopicByName(screen); break;
    case GlobalAction::SearchManual: searchWholeManual(screen); break;
    }
    return true;
}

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

// The wait of one idle pass: until the footer is due to change (the
// start-up footer's time, a notice's), otherwise until input arrives.
double idleWait(const MainScreen& screen) {
    double wait = -1.0;
    const auto until = [&](double end) {
        // Just past the deadline: the footer changes only after strictly more.
        const double left = std::max(end - screenClock(), 0.0) + 0.001;
        wait = wait < 0 ? left : std::min(wait, left);
    };
    if (screen.footerPending) until(screen.loopStartTime + FOOTER_DELAY);
    if (screen.noticeEnd >= 0) until(screen.noticeEnd);
    return wait;
}

void updateFooter(MainScreen& screen) {
    const double now = screenClock();
    bool changed = false;
    if (screen.footerPending && now - screen.loopStartTime > FOOTER_DELAY) {
        screen.footerPending = 0;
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

// The main screen under an open dialog, for the dialog's resize.
MainScreen* screenUnderDialogs = nullptr;

const int mainScreenStateReset = registerStateReset([] { exitRequested = 0; });

void repaintUnderDialog() {
    if (screenUnderDialogs != nullptr) layOutMainScreen(*screenUnderDialogs);
}

}  // namespace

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
    pushTopLevel(&screen.desktop);
    screenUnderDialogs = &screen;
    setDialogBackdrop(repaintUnderDialog);
    resetHistory();
    goToTopic(&screen.view, "DocToc");
    exitRequested = 0;
    screen.footerPending = 1;
    screen.loopStartTime = screenClock();
    screen.noticeEnd = -1.0;
}

void layOutMainScreen(MainScreen& screen) {
    placeWindows(screen, screenWidth(), screenHeight());
    HelpView& view = screen.view;
    setScrollRange(&screen.scrollBar, 0, view.document.lineCount - view.height + 1);
    snapshotPosition(&view);
    commitMove(&view, MOVED_LEFT | MOVED_RIGHT | MOVED_UP | MOVED_DOWN);
    // The scroll bar's slots changed with its height even when topLine did not.
    setScrollPosition(&screen.scrollBar, view.topLine);
    repaintChildren(&screen.desktop, 1);
    view.flags |= WF_CURSOR;
}

void runMainLoop(MainScreen& screen) {
    HelpView& view = screen.view;
    LoopSteps steps;
    steps.events = [&](unsigned events) {
        if (screen.laidOutWidth != screenWidth() || screen.laidOutHeight != screenHeight())
            layOutMainScreen(screen);
        else if (events & SCREEN_REPAINT)
            repaintChildren(&screen.desktop, 1);
    };
    steps.refresh = [&] {
        repaintChildren(&screen.desktop, 0);
        if (view.flags & WF_CURSOR) placeCursor(&view);
    };
    steps.key = [&](std::string_view key) {
        if (handleViewKey(&view, key)) return true;
        const GlobalKey* global = findGlobalKey(key);
        return global == nullptr || runGlobalKey(screen, *global);
    };
    steps.afterInput = [&] {
        if (exitRequested == 1) {
            exitRequested = 0;
            if (confirmExit(screen)) return false;
        }
        updateFooter(screen);
        return true;
    };
    steps.idleWait = [&] { return idleWait(screen); };
    runLoop(steps);
}

void tearDownMainScreen(MainScreen& screen) {
    if (screenUnderDialogs == &screen) {
        setDialogBackdrop(nullptr);
        screenUnderDialogs = nullptr;
    }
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

void runMainScreen(const std::string& programDirectory, HelpFile& helpFile) {
    MainScreen screen;
    buildMainScreen(screen, programDirectory, helpFile);
    runMainLoop(screen);
    tearDownMainScreen(screen);
}
