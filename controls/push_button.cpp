#include "controls/push_button.h"

#include "controls/text_run.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

int buttonArmed = 0;

namespace {
const int buttonArmedReset = registerStateReset([] { buttonArmed = 0; });
}  // namespace

namespace {

constexpr char END_BLOCK = '\xDB';

bool inside(const PushButton& button, const WindowMessage& message) {
    return containsPoint(&button, message.x, message.y) != 0;
}

// While armed, the pressed look follows the pointer in and out of the button.
void trackPointer(PushButton& button, const WindowMessage& message) {
    if (!buttonArmed) return;
    const bool pressed = button.flags & PB_PRESSED;
    if (inside(button, message) == pressed) return;
    button.flags ^= PB_PRESSED;
    button.flags |= WF_CURSOR;
}

void release(PushButton& button, const WindowMessage& message) {
    // The parent acts on the command while the button still looks pressed.
    if (buttonArmed && inside(button, message)) sendMessage(button.parent, MSG_COMMAND, button.tag, 0, 0, 0, nullptr);
    buttonArmed = 0;
    button.flags &= ~PB_PRESSED;
    button.flags |= WF_CURSOR;
}

}  // namespace

void pushButtonDraw(PushButton* button) {
    if (button == nullptr) return;
    setColor(button->foreColor, button->backColor);
    // The end blocks lie just outside the rectangle and so outside the hit area.
    const char block[] = {END_BLOCK};
    putText(button->x - 1, button->y, block, 1);
    putText(button->x + button->width, button->y, block, 1);
    pushButtonDrawCaption(button);
    button->flags &= ~WF_REDRAW;
}

void pushButtonDrawCaption(PushButton* button) {
    if (button == nullptr) return;
    if (button->flags & PB_PRESSED)
        setColor(button->foreColor, button->backColor);
    else
        setColor(button->backColor, button->foreColor);
    // A caption wider than the button is written whole, over the end block.
    std::string text;
    appendRun(text, (button->width - int(button->caption.size())) / 2, ' ');
    text += button->caption;
    padTo(text, button->width);
    putText(button->x, button->y, text.data(), int(text.size()));
    button->flags &= ~WF_CURSOR;
}

int pushButtonHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto& button = *static_cast<PushButton*>(window);
    switch (message->code) {
    case MSG_DRAW: pushButtonDraw(&button); break;
    case MSG_CURSOR: pushButtonDrawCaption(&button); break;
    case MSG_MOUSE_DOWN:
        if (inside(button, *message)) {
            buttonArmed = 1;
            button.flags |= PB_PRESSED;
        }
        button.flags |= WF_CURSOR;
        break;
    case MSG_MOUSE_UP: release(button, *message); break;
    case MSG_MOUSE_DRAG:
    case MSG_MOUSE_HOLD: trackPointer(button, *message); break;
    case MSG_CAPTURE_LOST:
        buttonArmed = 0;
        button.flags &= ~PB_PRESSED;
        button.flags |= WF_CURSOR;
        break;
    default: break;
    }
    return 0;
}
