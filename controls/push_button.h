// A one-row button with a caption: a press and a release both on it send
// MSG_COMMAND with its tag to its parent.
#pragma once

#include "toolkit/window.h"

#include <string>

inline constexpr std::uint32_t PB_PRESSED = 1;  // shown pressed

// WF_CURSOR on a button means its caption must be drawn again; the owner's
// loop calls pushButtonDrawCaption for it.
struct PushButton : Window {
    std::string caption;
};

// 1 from a press inside a button until the next release; one for all buttons.
extern int buttonArmed;

void pushButtonDraw(PushButton* button);
void pushButtonDrawCaption(PushButton* button);
int pushButtonHandler(Window* window, const WindowMessage* message);
