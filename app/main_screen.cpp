#include "app/main_screen.h"

#include "app/commands.h"
#include "controls/dialog_loop.h"
#include "pages/history.h"
#include "pages/page_loader.h"
#include "toolkit/screen.h"
#include "view/help_view_keys.h"

#include <algorithm>
#include <array>
#include <string_view>

const char* const STARTUP_FOOTER = "dravik v0.7b - Copyright (c) 2026 The dravik developers";
const char* const KEY_SUMMARY_FOOTER = "F1=Help   F2=TOC   ESC=Exit   ENTER=Follow Link   DEL=Back";

int exitRequested = 0;

namespace {

constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;
constexpr int LEFT_BUTTON = 1;
// While the left button is held, windows get a hold message per pass; this
// is how long a pass waits for input then.
constexpr double HELD_BUTTON_WAIT = 0.03;

enum class GlobalAction { Contents, HelpText, LeaveNow, Save, RequestExit, Repaint };

struct GlobalKey {
    std::string_view bytes;
    GlobalAction action;
};

// Alt forms come both as 255 + scan code and as the small letter + 128.
constexpr std::array<GlobalKey, 14> GLOBAL_KEYS = {{
    {"\xff\x17", GlobalAction::Contents},     // Alt+I
    {"\xe9", GlobalAction::Contents},         // i + 128
    {"\xff\x3c", GlobalAction::Contents},     // F2
    {"\xff\x3b", GlobalAction::HelpText},     // F1
    {"\x18", GlobalAction::LeaveNow},         // Ctrl+X
    {"\x03", GlobalAction::LeaveNow},         // Ctrl+C
    {"\x17", GlobalAction::Save},             // Ctrl+W
    {"\xff\x11", GlobalAction::Save},         // Alt+W
    {"\xf7", GlobalAction::Save},             // w + 128
    {"\x1b", GlobalAction::RequestExit},      // Esc
    {"\xff\x6b", GlobalAction::RequestExit},  // Alt+F4
    {"\xff\x2d", GlobalAction::RequestExit},  // Alt+X
    {"\xf8", GlobalAction::RequestExit},      // x + 128
    {"\x0c", GlobalAction::Repaint},          // Ctrl+L
}};

const GlobalKey* findGlobalKey(const std::string& key) {
    const auto found = std::find_if(GLOBAL_KEYS.begin(), GLOBAL_KEYS.end(),
                                    [&](const GlobalKey& entry) { return entry.bytes == key; });
    return found == GLOBAL_KEYS.end() ? nullptr : &*found;
}

// Returns false when the key leaves the loop at once.
bool runGlobalKey(MainScreen& screen, const GlobalKey& key) {
    switch (key.action) {
    case GlobalAction::Contents: goToTopic(&screen.view, "DocToc", 0); break;
    case GlobalAction::HelpText: goToTopic(&screen.view, screen.programDirectory + "dravik.txt", 1); break;
    case GlobalAction::LeaveNow: return false;
    case GlobalAction::Save: saveTopicAsText(screen); break;
    case GlobalAction::RequestExit: exitRequested = 1; break;
    case GlobalAction::Repaint: screenRedrawAll(); break;
    }
    return true;
}

void placeWindows(MainScreen& screen, int width, int height) {
    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    initWindow(nullptr, &screen.desktop, 0, 0, width, height, fore, back, NEW_WINDOW, 0);
    initWindow(&screen.desktop, &screen.titleBar, 0, 0, width, height, fore, back,
               NEW_WINDOW | TB_NO_FILL | TB_CLOSE_BOX, 0);
    initWindow(&screen.desktop, &screen.scrollBar, width - 1, 1, 1, height - 2, fore, back,
               NEW_WINDOW | SB_VERTICAL, 0);
    initWindow(&screen.desktop, &screen.view, 1, 1, width - 2, height - 2, fore, back, NEW_WINDOW, 0);
    screen.laidOutWidth = width;
    screen.laidOutHeight = height;
}

// The wait of one idle pass: short while a button is held, until the footer
// is due while the start-up footer shows, otherwise until input arrives.
double idleWait(const MainScreen& screen, int buttons) {
    if (buttons > 0 && (buttons & LEFT_BUTTON)) return HELD_BUTTON_WAIT;
    if (screen.footerPending) {
        const double left = FOOTER_DELAY - (screenClock() - screen.loopStartTime);
        // Just past the deadline: the footer changes only after strictly more.
        return std::max(left, 0.0) + 0.001;
    }
    return -1.0;
}

// The main screen under an open dialog, for the dialog's resize.
MainScreen* screenUnderDialogs = nullptr;

void repaintUnderDialog() {
    if (screenUnderDialogs != nullptr) layOutMainScreen(*screenUnderDialogs);
}

struct MouseSample {
    int column = 0, row = 0, wheel = 0, buttons = 0;
    bool operator==(const MouseSample&) const = default;
};

}  // namespace

int desktopHandler(Window*, const WindowMessage* message) {
    if (message == nullptr || message->code != MSG_CLOSE) return 0;
    exitRequested = 1;
    return 1;
}

void buildMainScreen(MainScreen& screen, const std::string& programDirectory) {
    screen.programDirectory = programDirectory;
    placeWindows(screen, screenWidth(), screenHeight());
    screen.desktop.handler = desktopHandler;
    screen.titleBar.handler = titleBarHandler;
    screen.titleBar.title = "Zandrelic Manual";
    screen.titleBar.footer = STARTUP_FOOTER;
    screen.scrollBar.handler = scrollBarHandler;
    screen.scrollBar.target = &screen.view;
    screen.view.handler = helpViewHandler;
    screen.view.scrollBar = &screen.scrollBar;
    addChild(&screen.desktop, &screen.titleBar);
    addChild(&screen.desktop, &screen.scrollBar);
    addChild(&screen.desktop, &screen.view);
    pushTopLevel(&screen.desktop);
    screenUnderDialogs = &screen;
    setDialogBackdrop(repaintUnderDialog);
    resetHistory();
    goToTopic(&screen.view, "DocToc", 0);
    exitRequested = 0;
    screen.footerPending = 1;
    screen.loopStartTime = screenClock();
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
    MouseSample lastMouse{-2, -2, -2, -2};
    for (;;) {
        const unsigned events = screenTakeEvents();
        if ((events & SCREEN_HANGUP) || screenHungUp()) return;
        if (screen.laidOutWidth != screenWidth() || screen.laidOutHeight != screenHeight())
            layOutMainScreen(screen);
        else if (events & SCREEN_REPAINT)
            repaintChildren(&screen.desktop, 1);

        repaintChildren(&screen.desktop, 0);
        if (view.flags & WF_CURSOR) placeCursor(&view);

        MouseSample mouse;
        readMouse(&mouse.column, &mouse.row, &mouse.wheel, &mouse.buttons);
        routeMouse(mouse.column, mouse.row, mouse.wheel, mouse.buttons);
        const bool mouseChanged = !(mouse == lastMouse);
        lastMouse = mouse;

        const std::string key = readKey();
        if (!key.empty() && !handleViewKey(&view, key)) {
            const GlobalKey* global = findGlobalKey(key);
            if (global != nullptr && !runGlobalKey(screen, *global)) return;
        }
        if (screenHungUp()) return;

        if (exitRequested == 1) {
            exitRequested = 0;
            if (confirmExit(screen)) return;
        }
        if (screen.footerPending && screenClock() - screen.loopStartTime > FOOTER_DELAY) {
            screen.titleBar.footer = KEY_SUMMARY_FOOTER;
            repaintChildren(&screen.desktop, 1);
            screen.footerPending = 0;
        }
        // A pass that read something goes again at once, so a burst of keys
        // or mouse events is taken without a wait between them.
        if (key.empty() && !mouseChanged) {
            repaintChildren(&screen.desktop, 0);
            if (view.flags & WF_CURSOR) placeCursor(&view);
            screenWait(idleWait(screen, mouse.buttons));
        }
    }
}

void tearDownMainScreen(MainScreen& screen) {
    if (screenUnderDialogs == &screen) {
        setDialogBackdrop(nullptr);
        screenUnderDialogs = nullptr;
    }
    removeTopLevel(&screen.desktop);
    freeDocument(&screen.view.document);
    screen.view.topicName.clear();
    screen.titleBar.title.clear();
    screen.titleBar.footer.clear();
}

void runMainScreen(const std::string& programDirectory) {
    MainScreen screen;
    buildMainScreen(screen, programDirectory);
    runMainLoop(screen);
    tearDownMainScreen(screen);
}
