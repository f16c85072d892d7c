#include "app/main_loop.h"

#include "app/commands.h"
#include "app/main_screen.h"
#include "app/search_commands.h"
#include "toolkit/keys.h"
#include "toolkit/modal_session.h"
#include "toolkit/screen.h"
#include "view/help_view_keys.h"
#include "view/navigation.h"
#include "view/page_search.h"

#include <algorithm>
#include <string_view>

namespace {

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
    case GlobalAction::SearchManual: return searchWholeManual(screen) != 0;
    }
    return true;
}

// The wait of one idle pass: until the footer is due to change (the
// start-up footer's time, a notice's), otherwise until input arrives.
double footerWait(const MainScreen& screen) {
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

}  // namespace

void runMainLoop(MainScreen& screen) {
    HelpView& view = screen.view;
    LoopSteps steps;
    ModalSession session(screen.loops, steps);
    steps.events = [&](unsigned events) {
        if (screen.laidOutWidth != screenWidth() || screen.laidOutHeight != screenHeight())
            layOutMainScreen(screen);
        else if (events & SCREEN_REPAINT)
            repaintChildren(&screen.desktop, 1);
    };
    steps.refresh = [&] { refreshMainScreen(screen); };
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
        // Keys typed ahead are taken first; the page's summary is made between them.
        if (!screenKeyWaiting()) helpViewIdle(&view);
        return true;
    };
    steps.idleWait = [&] { return helpViewIdleWork(view) ? 0.0 : footerWait(screen); };
    steps.redraw = [&] { layOutMainScreen(screen); };
    session.run();
}

void runMainScreen(const std::string& programDirectory, HelpFile& helpFile) {
    MainScreen screen;
    buildMainScreen(screen, programDirectory, helpFile);
    runMainLoop(screen);
    tearDownMainScreen(screen);
}
