#include "controls/dialog_loop.h"

#include "toolkit/keys.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <climits>
#include <string>

int dialogFocus = 0;
int dialogClicked = 0;

namespace {

constexpr int FRAME_X = 5;
constexpr int FRAME_Y = 5;
constexpr int BUTTON_WIDTH = 10;
constexpr int BUTTON_PITCH = 15;  // a button and the gap after it
constexpr int BUTTON_ROW = 9;     // rows below the frame's top
constexpr int TEXT_ROW = 2;
constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;

enum class DialogKey { Previous, Next, Accept, Cancel };

struct DialogKeyBinding {
    std::string_view key;
    DialogKey action;
};

constexpr DialogKeyBinding DIALOG_KEYS[] = {
    {KEY_LEFT, DialogKey::Previous}, {KEY_TAB, DialogKey::Next},   {KEY_RIGHT, DialogKey::Next},
    {KEY_ENTER, DialogKey::Accept},  {KEY_ESC, DialogKey::Cancel},
};

int firstFocus(const DialogWindows& dialog) { return dialog.hasField ? 0 : 1; }

void placeFocusCursor(const DialogWindows& dialog) {
    if (dialogFocus == 0 && dialog.hasField) {
        const TextEntryField& field = dialog.field;
        setCursorPosition(field.x + ebCursor(field.buffer) - field.scrollColumn, field.y);
    } else if (dialogFocus >= 1 && dialogFocus <= dialog.buttonCount) {
        const PushButton& button = dialog.buttons[dialogFocus - 1];
        setCursorPosition(button.x, button.y);
    }
}

// The keyboard owner moves round the ring field (if any), 1, ..., n.
void moveFocus(const DialogWindows& dialog, DialogKey direction) {
    const int first = firstFocus(dialog);
    const int last = dialog.buttonCount;
    if (last < first) return;  // nothing to move to
    if (direction == DialogKey::Next)
        dialogFocus = dialogFocus >= last ? first : dialogFocus + 1;
    else
        dialogFocus = dialogFocus <= first ? last : dialogFocus - 1;
    placeFocusCursor(dialog);
}

struct KeyOutcome {
    bool ends = false;
    int result = 0;
};

KeyOutcome actOnKey(DialogWindows& dialog, std::string_view key) {
    if (dialogFocus == 0 && dialog.hasField && textFieldKey(&dialog.field, key)) {
        placeFocusCursor(dialog);
        return {};
    }
    const auto binding = std::find_if(std::begin(DIALOG_KEYS), std::end(DIALOG_KEYS),
                                      [&key](const DialogKeyBinding& b) { return b.key == key; });
    if (binding == std::end(DIALOG_KEYS)) {
        if (dialog.ownerKey && dialog.ownerKey(key)) placeFocusCursor(dialog);
        return {};
    }
    switch (binding->action) {
    case DialogKey::Previous:
    case DialogKey::Next: moveFocus(dialog, binding->action); return {};
    case DialogKey::Accept: {
        // Enter in the field chooses the first button.
        const int button = std::max(dialogFocus, 1);
        if (dialog.mayEnd && !dialog.mayEnd(button)) return {};
        return {true, button};
    }
    case DialogKey::Cancel: return {true, 0};
    }
    return {};
}

void refreshControls(DialogWindows& dialog) {
    repaintChildren(&dialog.frame, 0);
    if (dialog.hasField && (dialog.field.flags & WF_CURSOR)) textFieldPlaceCursor(&dialog.field);
    for (int i = 0; i < dialog.buttonCount; ++i)
        if (dialog.buttons[i].flags & WF_CURSOR) pushButtonDrawCaption(&dialog.buttons[i]);
}

const int dialogStateReset = registerStateReset([] {
    dialogFocus = 0;
    dialogClicked = 0;
});

void redrawWhole(DialogWindows& dialog) {
    layoutDialog(dialog, screenWidth(), screenHeight());
    repaintChildren(&dialog.frame, 1);
    placeFocusCursor(dialog);
}

// The passes of the loop, until a result: a button, Enter or Esc, or 0
// when the console hangs up.
int runPasses(ModalSession& session, LoopSteps& steps, DialogWindows& dialog) {
    int result = 0;
    steps.events = [&](unsigned events) {
        if (events & SCREEN_RESIZED) session.paintUnderneath();
        if (events & (SCREEN_RESIZED | SCREEN_REPAINT)) redrawWhole(dialog);
    };
    steps.redraw = [&] { redrawWhole(dialog); };
    steps.refresh = [&] { refreshControls(dialog); };
    steps.key = [&](std::string_view key) {
        const KeyOutcome outcome = actOnKey(dialog, key);
        result = outcome.result;
        return !outcome.ends;
    };
    steps.afterInput = [&] {
        if (!dialogClicked) return true;
        dialogClicked = 0;
        if (dialog.mayEnd && !dialog.mayEnd(dialogFocus)) return true;
        result = dialogFocus;
        return false;
    };
    session.run();
    return result;
}

}  // namespace

int dialogFrameHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr || message->code != MSG_COMMAND) return 0;
    dialogFocus = message->x;
    dialogClicked = 1;
    return 1;
}

void buildDialog(DialogWindows& dialog, const DialogContent& content) {
    ContainerWindow* frame = &dialog.frame;
    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    initWindow(nullptr, frame, 0, 0, 0, 0, fore, back, NEW_WINDOW, 0);
    frame->handler = dialogFrameHandler;

    initWindow(frame, &dialog.titleBar, 0, 0, 0, 0, fore, back, NEW_WINDOW | TB_CLOSE_BOX, 0);
    dialog.titleBar.handler = titleBarHandler;
    dialog.titleBar.title = content.title;
    addChild(frame, &dialog.titleBar);

    initWindow(frame, &dialog.text, 0, 0, 0, 0, fore, back, NEW_WINDOW, 0);
    dialog.text.handler = staticTextHandler;
    dialog.text.text = content.text;
    dialog.textRows = content.textRows;
    addChild(frame, &dialog.text);

    dialog.hasField = content.fieldBuffer != nullptr;
    if (dialog.hasField) {
        initWindow(frame, &dialog.field, 0, 0, 0, 0, fore, back, NEW_WINDOW, 0);
        dialog.field.handler = textFieldHandler;
        dialog.field.buffer = content.fieldBuffer;
        addChild(frame, &dialog.field);
    }

    dialog.buttonCount = 0;
    for (const char* caption : content.captions) {
        if (dialog.buttonCount == DIALOG_MAX_BUTTONS) break;
        PushButton& button = dialog.buttons[dialog.buttonCount++];
        initWindow(frame, &button, 0, 0, 0, 0, fore, back, NEW_WINDOW, dialog.buttonCount);
        button.handler = pushButtonHandler;
        button.caption = caption ? caption : "";
        addChild(frame, &button);
    }
    layoutDialog(dialog, screenWidth(), screenHeight());
}

namespace {

// The first column of a row of n buttons in a frame `width` wide: the
// row, 15 n - 5 cells, centred over width - 2 columns from the frame's
// left column.
int buttonRowLeft(int width, int n) { return (width - 2 - (BUTTON_PITCH * n - 5)) / 2; }

// The row fits when the end block of its first button lies inside the
// left border; the centring leaves at least as much room on the right.
bool buttonRowFits(int width, int n) { return n == 0 || buttonRowLeft(width, n) >= 2; }

struct DialogRows {
    int blankAbove = 1;  // between the top border and the text
    int text = 0;
    int gap = 0;  // between the text (or the field) and the buttons
    int buttons = 1;
    int blankBelow = 1;  // between the buttons and the bottom border

    int height(bool hasField) const { return 2 + blankAbove + text + (hasField ? 1 : 0) + gap + buttons + blankBelow; }
};

// Gives up to `excess` rows from `rows`, keeping `keep`; returns what is
// still to give.
int giveRows(int& rows, int keep, int excess) {
    const int given = std::clamp(rows - keep, 0, excess);
    rows -= given;
    return excess - given;
}

}  // namespace

// Where the frame fits as on a large screen it is laid out so.  A screen
// too narrow for the row of buttons first widens the frame into the
// margins, and when even the whole width cannot hold the row, the buttons
// stand one under another, each centred as a row of one.  A screen too
// short first moves the frame up, then leaves out rows in this order: the
// text's rows it does not use, the blank rows below the buttons, above
// the text and before the buttons, and last the text's own rows from its
// end.  The field and the buttons always keep their rows.
void layoutDialog(DialogWindows& dialog, int columns, int rows) {
    const int n = dialog.buttonCount;
    int margin = FRAME_X;
    while (margin > 0 && !buttonRowFits(columns - 2 * margin, n)) --margin;
    const int width = columns - 2 * margin;
    const bool stacked = !buttonRowFits(width, n);

    DialogRows layout;
    layout.text = dialog.textRows;
    layout.gap = BUTTON_ROW - TEXT_ROW - dialog.textRows - (dialog.hasField ? 1 : 0);
    layout.buttons = stacked ? n : 1;
    int excess = layout.height(dialog.hasField) - std::max(rows, 0);
    if (excess > 0) {
        const int used = std::min(staticTextRowCount(dialog.text.text, width - 4), dialog.textRows);
        excess = giveRows(layout.text, used, excess);
        excess = giveRows(layout.blankBelow, 0, excess);
        excess = giveRows(layout.blankAbove, 0, excess);
        excess = giveRows(layout.gap, 0, excess);
        giveRows(layout.text, std::min(used, 1), excess);
    }

    ContainerWindow& frame = dialog.frame;
    frame.width = width;
    frame.height = layout.height(dialog.hasField);
    frame.x = margin;
    frame.y = std::clamp(rows - frame.height, 0, FRAME_Y);
    const auto place = [](Window& window, int x, int y, int w, int h) {
        window.x = x;
        window.y = y;
        window.width = w;
        window.height = h;
    };
    place(dialog.titleBar, frame.x, frame.y, frame.width, frame.height);
    const int textY = frame.y + 1 + layout.blankAbove;
    place(dialog.text, frame.x + 2, textY, frame.width - 4, layout.text);
    place(dialog.field, frame.x + 2, textY + layout.text, frame.width - 4, 1);
    if (dialog.hasField) textFieldFitScroll(&dialog.field);
    const int buttonY = textY + layout.text + (dialog.hasField ? 1 : 0) + layout.gap;
    const int left = buttonRowLeft(frame.width, stacked ? 1 : n);
    for (int i = 0; i < n; ++i) {
        const int x = frame.x + left + (stacked ? 0 : BUTTON_PITCH * i);
        place(dialog.buttons[i], x, buttonY + (stacked ? i : 0), BUTTON_WIDTH, 1);
    }
}

int runDialog(LoopStack& loops, DialogWindows& dialog) {
    LoopSteps steps;
    ModalSession session(loops, steps);  // draws what the loop under it flagged
    pushTopLevel(&dialog.frame);
    int savedColumn = 0;
    int savedRow = 0;
    getCursorPosition(&savedColumn, &savedRow);
    const int savedVisible = setCursorVisible(1);

    dialogClicked = 0;
    dialogFocus = firstFocus(dialog);
    placeFocusCursor(dialog);
    Window* focus = nullptr;
    if (dialog.hasField)
        focus = &dialog.field;
    else if (dialog.buttonCount > 0)
        focus = &dialog.buttons[0];
    Window* previousFocus = setFocusWindow(focus);

    const int result = runPasses(session, steps, dialog);

    // A key may end the dialog in the middle of a press on one of its
    // windows: removing the frame tells the pressed window to drop it.
    removeTopLevel(&dialog.frame);
    setFocusWindow(previousFocus);
    setCursorPosition(savedColumn, savedRow);
    setCursorVisible(savedVisible);
    return result;
}
