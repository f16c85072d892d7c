// The main screen: the desktop with the frame, the scroll bar and the help
// view, and its footer.  main_loop.h runs it.
#pragma once

#include "controls/text_history.h"
#include "controls/title_bar.h"
#include "controls/topic_finder.h"
#include "toolkit/modal_session.h"
#include "toolkit/window.h"
#include "view/help_view.h"
#include "view/scroll_bar.h"

#include <string>

class HelpFile;

inline constexpr double FOOTER_DELAY = 5.0;  // seconds the start-up footer stays
inline constexpr double NOTICE_TIME = 4.0;   // seconds a notice stands in the footer
extern const char* const STARTUP_FOOTER;
extern const char* const KEY_SUMMARY_FOOTER;

struct MainScreen {
    ContainerWindow desktop{};
    TitleBar titleBar{};
    ScrollBar scrollBar{};
    HelpView view{};
    HelpFile* helpFile = nullptr;  // the manual shown; not owned
    std::string programDirectory;
    int laidOutWidth = 0;  // the screen size the windows were placed for
    int laidOutHeight = 0;
    int footerPending = 1;
    double loopStartTime = 0.0;
    double noticeEnd = -1.0;     // clock time the notice in the footer goes; -1 none
    TextHistory searchHistory;  // the texts of the find bar and the Alt+S box
    // What the topic finder lists, read from every page the first time it
    // opens, and kept for as long as the same help file is open.
    TopicNames topics;
    std::uint64_t topicsGeneration = 0;  // the helpFile's generation `topics` was read from; 0 none
    LoopStack loops;                     // the main loop at the bottom, open dialogs above
};

extern int exitRequested;

int desktopHandler(Window* window, const WindowMessage* message);

// Builds the four windows for the current screen size, pushes the desktop,
// empties the history and goes to "DocToc" of `helpFile`, which must stay
// open while the screen is built.
void buildMainScreen(MainScreen& screen, const std::string& programDirectory, HelpFile& helpFile);
// Repaints the windows flagged for it and places the text cursor.
void refreshMainScreen(MainScreen& screen);
// Places the windows again for the current screen size and repaints them.
void layOutMainScreen(MainScreen& screen);
void tearDownMainScreen(MainScreen& screen);
// Says `text` in the footer for NOTICE_TIME seconds, then the footer is
// back as it was.
void showFooterNotice(MainScreen& screen, const std::string& text);
// Puts the usual footer back once the start-up footer's time, or a
// notice's, is over.
void updateFooter(MainScreen& screen);
