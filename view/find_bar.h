// The find bar: "Find: " and an entry field in the bottom row of the frame,
// over the footer, while the page stays in view.  Each change of the text
// moves the cursor to the first match at or after the place where the
// search began and highlights every match; Enter keeps the place found, Esc
// puts the cursor and the view back where they were.
#pragma once

#include "controls/edit_buffer.h"
#include "controls/text_entry_field.h"
#include "pages/text_search.h"
#include "toolkit/window.h"
#include "view/help_view.h"

#include <string>
#include <string_view>

inline constexpr const char* FIND_BAR_LABEL = "Find: ";
inline constexpr const char* FIND_BAR_NO_MATCH = "not found";
inline constexpr int FIND_TEXT_CHARACTERS = 256;

struct FindBarRow : Window {
    std::string status;  // said right of the field: why the cursor did not move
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
    SearchText lastBefore;  // the text F3 went on with

    FindBar() = default;
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;
};

enum class FindBarOutcome {
    Continue,          // the bar stays open
    NotFound,          // F3 found nothing: the bar stays open, nothing moved
    Accepted,          // Enter on a match (or an empty text): the bar closes
    AcceptedNotFound,  // Enter on a text the page does not hold: closes, nothing moved
    Cancelled,         // Esc: closes, the cursor and the view are back
};

// Builds the bar over the bottom row of a screen `width` x `height` and
// remembers where the view stands.  The field is empty.
int openFindBar(FindBar& bar, HelpView* view, int width, int height);
void layoutFindBar(FindBar& bar, int width, int height);
// One key: the field's editing keys, then Enter, Esc, F3 and Shift+F3.
FindBarOutcome findBarKey(FindBar& bar, std::string_view key);
// The text in the field.
std::string findBarText(const FindBar& bar);
