#include "app/search_commands.h"

#include "app/main_screen.h"
#include "controls/input_box.h"
#include "controls/text_run.h"
#include "controls/topic_finder.h"
#include "toolkit/modal_session.h"
#include "toolkit/screen.h"
#include "toolkit/keys.h"
#include "helpfile/topic_outline.h"
#include "view/find_bar.h"
#include "view/link_search.h"
#include "helpfile/help_file.h"
#include "view/manual_search.h"
#include "view/navigation.h"
#include "view/page_search.h"
#include "view/results_page.h"

namespace {

constexpr double PROGRESS_DELAY = 0.3;     // seconds of scanning before the progress shows
constexpr double PROGRESS_INTERVAL = 0.1;  // seconds between two progress rows

void drawProgress(const MainScreen& screen, const ScanProgress& progress) {
    const TitleBar& bar = screen.titleBar;
    std::string text = "  Searching: " + std::to_string(progress.pagesScanned) + " of " +
                       std::to_string(progress.pagesInFile) + " pages, " + std::to_string(progress.hitCount) +
                       " hits.  Esc stops.";
    padTo(text, bar.width);
    setColor(bar.backColor, bar.foreColor);
    putText(bar.x, bar.y + bar.height - 1, text.data(), bar.width);
    screenFlush();
}

}  // namespace

std::string textNotFoundMessage(const std::string& text) { return "Text not found: " + text; }

void findInPage(MainScreen& screen) {
    HelpView& view = screen.view;
    FindBar bar;
    if (!openFindBar(bar, &view, screenWidth(), screenHeight(), &screen.searchHistory)) return;
    LoopSteps steps;
    ModalSession session(screen.loops, steps);  // draws what the main loop flagged
    pushTopLevel(&bar.frame);
    Window* previousFocus = setFocusWindow(&bar.field);
    const int savedVisible = setCursorVisible(1);

    // A press made before the bar opened keeps its capture: its release may
    // follow a link.  The place the bar would put back is then on the page
    // left, so the bar goes with that page.
    const PageRef pageOpen = view.page;
    const auto pageLeft = [&] { return view.page != pageOpen; };

    FindBarOutcome outcome = FindBarOutcome::Cancelled;
    steps.redraw = [&] {
        layoutFindBar(bar, screenWidth(), screenHeight());
        repaintChildren(&bar.frame, 1);
    };
    steps.events = [&](unsigned events) {
        if (screen.laidOutWidth != screenWidth() || screen.laidOutHeight != screenHeight()) {
            session.paintUnderneath();
            layoutFindBar(bar, screenWidth(), screenHeight());
        } else if (events & SCREEN_REPAINT) {
            repaintChildren(&screen.desktop, 1);
            repaintChildren(&bar.frame, 1);
        }
    };
    steps.refresh = [&] {
        // The frame paints its footer in the bar's row: whenever it is drawn
        // the bar goes over it again.
        const bool frameDrawn = (screen.titleBar.flags & WF_REDRAW) != 0;
        repaintChildren(&screen.desktop, 0);
        repaintChildren(&bar.frame, frameDrawn ? 1 : 0);
        textFieldPlaceCursor(&bar.field);
    };
    steps.key = [&](std::string_view key) {
        if (pageLeft()) return false;
        outcome = findBarKey(bar, key);
        return outcome == FindBarOutcome::Continue;
    };
    steps.afterInput = [&] {
        // Keys typed ahead are applied first; the list is read between them.
        if (!screenKeyWaiting()) findBarIdle(bar);
        return !pageLeft();
    };
    steps.idleWait = [&] { return findBarBusy(bar) ? 0.0 : -1.0; };
    session.run();
    if (pageLeft()) {
        // Nothing typed was taken: F3 goes on with the text it had.
        setLastSearchText(bar.lastBefore);
        outcome = FindBarOutcome::Cancelled;
    }

    removeTopLevel(&bar.frame);
    setFocusWindow(previousFocus);
    setCursorVisible(savedVisible);
    // The footer comes back as it was; the frame's right border is drawn
    // with it, so the scroll bar goes over it again.
    screen.titleBar.flags |= WF_REDRAW;
    screen.scrollBar.flags |= WF_REDRAW;
    view.flags |= WF_CURSOR;
    if (outcome == FindBarOutcome::Accepted && !bar.notice.empty()) showFooterNotice(screen, bar.notice);
}

void findAgainInPage(MainScreen& screen, bool forward) {
    if (lastSearchText().empty()) {
        findInPage(screen);
        return;
    }
    switch (findAgain(&screen.view, forward)) {
    case FindStep::NotFound: showFooterNotice(screen, textNotFoundMessage(lastSearchText().typed)); break;
    case FindStep::Wrapped: showFooterNotice(screen, forward ? SEARCH_WRAPPED_TOP : SEARCH_WRAPPED_END); break;
    case FindStep::Found: break;
    }
}

void goToTopicByName(MainScreen& screen) {
    if (screen.helpFile == nullptr) return;
    if (screen.topicsGeneration != screen.helpFile->generation()) {
        screen.topics = makeTopicNames(readTopicOutlines(*screen.helpFile));
        screen.topicsGeneration = screen.helpFile->generation();
    }
    const std::string chosen = runTopicFinder(screen.loops, screen.topics);
    repaintChildren(&screen.desktop, 1);
    screen.view.flags |= WF_CURSOR;
    if (chosen.empty()) return;
    // "Page#anchor": the page, then its anchor at the top of the view.
    const std::size_t hash = chosen.find('#');
    const std::string page = chosen.substr(0, hash);
    goToTopic(&screen.view, page);
    if (hash != std::string::npos && screen.view.page == topicPage(page))
        findLinkForward(&screen.view, 0, std::string_view(chosen).substr(hash + 1));
}

std::string manualSearchPrompt(bool regex) { return regex ? MANUAL_SEARCH_REGEX_PROMPT : MANUAL_SEARCH_PROMPT; }

int searchWholeManual(MainScreen& screen) {
    std::string text = lastSearchText().typed;
    bool regex = lastSearchText().regex;
    InputBoxOptions field;
    field.lineEditing = true;
    field.selectText = true;
    field.history = &screen.searchHistory;
    // Ctrl+R switches between plain text and an expression; an invalid
    // expression keeps the box open, saying why under the prompt.
    field.onKey = [&regex](std::string_view key, std::string& prompt) {
        if (key != KEY_CTRL_R) return false;
        regex = !regex;
        prompt = manualSearchPrompt(regex);
        return true;
    };
    field.accepts = [&regex](const std::string& typed, std::string& prompt) {
        const SearchText search = makeSearchText(typed, regex);
        if (!search.invalid()) return true;
        prompt = manualSearchPrompt(regex) + "\n" + search.error;
        return false;
    };
    const int answer = inputBox(screen.loops, text, manualSearchPrompt(regex), {"Search", "Cancel"}, field);
    repaintChildren(&screen.desktop, 1);
    screen.view.flags |= WF_CURSOR;
    if (answer != 1 || text.empty() || screen.helpFile == nullptr) return 1;
    const SearchText search = makeSearchText(text, regex);
    screen.searchHistory.add(text);
    const double start = screenClock();
    double shown = -1.0;
    bool leave = false;
    SearchResults results = searchManual(*screen.helpFile, search, [&](const ScanProgress& progress) {
        const double now = screenClock();
        if (now - start < PROGRESS_DELAY) return true;
        if (shown < 0 || now - shown >= PROGRESS_INTERVAL) {
            drawProgress(screen, progress);
            shown = now;
        }
        const std::string key = readKey();
        leave = key == KEY_CTRL_X || key == KEY_CTRL_C;
        return key != KEY_ESC && !leave && !screenHungUp();
    });
    if (leave) return 0;
    screen.titleBar.flags |= WF_REDRAW;  // the footer again
    setLastSearchText(search);
    showSearchResults(&screen.view, std::move(results));
    return 1;
}
