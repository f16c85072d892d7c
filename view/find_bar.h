// The find bar: "Find: " and an entry field in the bottom row of the frame,
// over the footer, while the page stays in view.  It opens with the last
// search text, selected, and its matches highlighted.  Each change of the
// text moves the cursor to the first match at or after the place where the
// search began and highlights every match; Enter keeps the place found (on
// the text it opened with, it goes on to the next match, as F3 does), Esc
// puts the cursor and the view back where they were.  A text the page
// lacks is said in the bar, which stays open with it.  Ctrl+R switches
// between plain text and a regular expression ("Find (regex): "); why an
// expression is invalid is said in the bar.
#pragma once

#include "controls/edit_buffer.h"
#include "controls/text_entry_field.h"
#include "controls/text_history.h"
#include "pages/incremental_search.h"
#include "pages/text_search.h"
#include "toolkit/window.h"
#include "view/help_view.h"

#include <string>
#include <string_view>

inline constexpr const char* FIND_BAR_LABEL = "Find: ";
inline constexpr const char* FIND_BAR_REGEX_LABEL = "Find (regex): ";
inline constexpr const char* FIND_BAR_NO_MATCH = "not found";
inline constexpr int FIND_TEXT_CHARACTERS = 256;

struct FindBarRow : Window {
    const char* label = FIND_BAR_LABEL;
    // Said right of the field: why the cursor did not move, or that it
    // wrapped; the short form where the long one leaves the field too little.
    std::string status, shortStatus;
};

struct FindBar {
    ContainerWindow frame{};
    FindBarRow row{};
    TextEntryField field{};
    EditBufferPtr buffer;
    HelpView* view = nullptr;
    // Where the search began, and what was highlighted then.
    std::int32_t startTop = 0, startLeft = 0, startLine = 0, startColumn = 0;
    SearchText highlightBefore;
    std::int32_t currentLineBefore = -1;
    ColumnRange currentBefore;
    SearchText lastBefore;  // the text F3 went on with
    TextHistory* history = nullptr;  // the texts searched for, owned by the caller
    bool offered = false;            // the field still holds the text it opened with
    bool regex = false;              // the text is a regular expression
    std::string notice;              // for the bottom row once the bar has closed
    IncrementalSearch steps;         // what the changes of the text found, from the origin

    FindBar() = default;
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;
};

enum class FindBarOutcome {
    Continue,   // the bar stays open
    Accepted,   // Enter on a match (or an empty text): the bar closes
    Cancelled,  // Esc: closes, the cursor and the view are back
};

// Builds the bar over the bottom row of a screen `width` x `height` and
// remembers where the view stands.  The field holds the last search text,
// selected, as plain text or an expression as it was searched for; Up and Down walk `history`, to which every text searched for
// with Enter or F3 is added (none: no history).
int openFindBar(FindBar& bar, HelpView* view, int width, int height, TextHistory* history = nullptr);
void layoutFindBar(FindBar& bar, int width, int height);
// One key: the field's editing keys, then Enter, Esc, F3, Shift+F3 and Ctrl+R.
FindBarOutcome findBarKey(FindBar& bar, std::string_view key);
// The page read while no key waits, a slice of about `workBytes` a call (a
// quarter of a millisecond for the default): first for the view's summary
// of the page, if it is not made yet (helpViewIdle), then for the list of
// the text's starts.  True while there is more to read.  A key that comes
// after the list covers the page costs what narrowing it does, not a
// page's reading.
inline constexpr std::size_t FIND_IDLE_WORK = 128u << 10;  // bytes of the page
bool findBarIdle(FindBar& bar, std::size_t workBytes = FIND_IDLE_WORK);
// The summary or a list is being made: the loop should not wait for input.
bool findBarBusy(const FindBar& bar);
// The text in the field.
std::string findBarText(const FindBar& bar);
