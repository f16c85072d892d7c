#include "controls/dialog_loop.h"

#include "toolkit/keys.h"
#include "toolkit/loop_pass.h"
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
constexpr int FRAME_MARGIN = 10;  // columns of the screen beside the frame
constexpr int FRAME_HEIGHT = 12;
constexpr int BUTTON_WIDTH = 10;
constexpr int BUTTON_PITCH = 15;  // a button and the gap after it
constexpr int BUTTON_ROW = 9;     // rows below the frame's top
constexpr int TEXT_ROW = 2;
constexpr int FIELD_ROW = 6;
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
    if (binding == std::end(DIALOG_KEYS)) return {};
    switch (binding->action) {
    case DialogKey::Previous:
    case DialogKey::Next: moveFocus(dialog, binding->action); return {};
    case DialogKey::Accept:
        // Enter in the field chooses the first button.
        return {true, std::max(dialogFocus, 1)};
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

DialogBackdrop backdropPainter = nullptr;

const int dialogStateReset = registerStateReset([] {
    dialogFocus = 0;
    dialogClicked = 0;
    backdropPainter = nullptr;
});

void redrawWhole(DialogWindows& dialog, unsigned events) {
    if ((events & SCREEN_RESIZED) && backdropPainter != nullptr) backdropPainter();
    layoutDialog(dialog, screenWidth());
    repaintChildren(&dialog.frame, 1);
    placeFocusCursor(dialog);
}

// The passes of the loop, until a result: a button, Enter or Esc, or 0
// when the console hangs up.
int runPasses(DialogWindows& dialog) {
    int result = 0;
    LoopSteps steps;
    steps.events = [&](unsigned events) {
        if (events & (SCREEN_RESIZED | SCREEN_REPAINT)) redrawWhole(dialog, events);
    };
    steps.refresh = [&] { refreshControls(dialog); };
    steps.key = [&](std::string_view key) {
        const KeyOutcome outcome = actOnKey(dialog, key);
        result = outcome.result;
        return !outcome.ends;
    };
    steps.afterInput = [&] {
        if (!dialogClicked) return true;
        result = dialogFocus;
        return false;
    };
    runLoop(steps);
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
    layoutDialog(dialog, screenWidth());
}

void setDialogBackdrop(DialogBackdrop painter) { backdropPainter = painter; }

void paintDialogBackdrop() {
    if (backdropPainter != nullptr) backdropPainter();
}

void layoutDialog(DialogWindows& dialog, int columns) {
    ContainerWindow& frame = dialog.frame;
    frame.x = FRAME_X;
    frame.y = FRAME_Y;
    frame.width = columns - FRAME_MARGIN;
    frame.height = FRAME_HEIGHT;
    const auto place = [](Window& window, int x, int y, int width, int height) {
        window.x = x;
        window.y = y;
        window.width = width;
        window.height = height;
    };
    place(dialog.titleBar, frame.x, frame.y, frame.width, frame.height);
    place(dialog.text, frame.x + 2, frame.y + TEXT_ROW, frame.width - 4, dialog.textRows);
    place(dialog.field, frame.x + 2, frame.y + FIELD_ROW, frame.width - 4, 1);
    // The row of n buttons, 15 n - 5 cells, centred over width - 2 columns
    // from the frame's left column.
    const int n = dialog.buttonCount;
    const int left = (frame.width - 2 - (BUTTON_PITCH * n - 5)) / 2;
    for (int i = 0; i < n; ++i)
        place(dialog.buttons[i], frame.x + left + BUTTON_PITCH * i, frame.y + BUTTON_ROW, BUTTON_WIDTH, 1);
}

int runDialog(DialogWindows& dialog) {
    refreshRunningLoop();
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

    const int result = runPasses(dialog);

    // A key may end the dialog in the middle of a press on one of its
    // windows: removing the frame tells the pressed window to drop it.
    removeTopLevel(&dialog.frame);
    setFocusWindow(previousFocus);
    setCursorPosition(savedColumn, savedRow);
    setCursorVisible(savedVisible);
    return result;
}
