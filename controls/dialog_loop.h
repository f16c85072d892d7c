// The window tree and the event loop shared by the two modal dialogs: a
// frame with a title bar, a static text, an optional entry field and a row
// of up to three buttons, run until a button, Enter or Esc ends it.
#pragma once

#include "controls/push_button.h"
#include "controls/static_text.h"
#include "controls/text_entry_field.h"
#include "controls/title_bar.h"
#include "toolkit/modal_session.h"
#include "toolkit/window.h"

#include <functional>
#include <initializer_list>
#include <string_view>

inline constexpr int DIALOG_MAX_BUTTONS = 3;

// One dialog at a time: the keyboard owner (0 the entry field, 1..n a
// button) and whether a button has reported a click.
extern int dialogFocus;
extern int dialogClicked;

// The frame's handler: MSG_COMMAND from a button chooses it; everything else,
// the title bar's MSG_CLOSE included, is ignored.
int dialogFrameHandler(Window* window, const WindowMessage* message);

struct DialogWindows {
    ContainerWindow frame{};
    TitleBar titleBar{};
    StaticText text{};
    int textRows = 0;
    TextEntryField field{};
    bool hasField = false;
    PushButton buttons[DIALOG_MAX_BUTTONS]{};
    int buttonCount = 0;
    // The owner's part in the loop, where it has one: a key that neither
    // the field nor the dialog takes (true when it used it), and the choice
    // of a button (false keeps the dialog open).
    std::function<bool(std::string_view key)> ownerKey;
    std::function<bool(int button)> mayEnd;

    DialogWindows() = default;
    // The children point to the frame: the tree stays where it was built.
    DialogWindows(const DialogWindows&) = delete;
    DialogWindows& operator=(const DialogWindows&) = delete;
};

struct DialogContent {
    std::string_view title;  // empty: a plain top border
    std::string_view text;
    int textRows = 0;
    EditBuffer* fieldBuffer = nullptr;            // with one, the dialog has an entry field
    std::initializer_list<const char*> captions;  // the first three are used
};

// Builds the tree for the present screen width, in drawing order.
void buildDialog(DialogWindows& dialog, const DialogContent& content);
// Places every window for a screen `columns` wide and `rows` tall.
void layoutDialog(DialogWindows& dialog, int columns, int rows);
// Runs the dialog from pushing its frame to removing it, its loop on
// `loops` over the ones running; gives back the console cursor, its
// visibility and the focus window it found.  Returns the chosen button, or
// 0 for Esc and when the console hangs up.
int runDialog(LoopStack& loops, DialogWindows& dialog);
