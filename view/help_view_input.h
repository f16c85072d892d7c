// What reaches the help view as window messages: keys while it holds the
// capture, the wheel, the scroll bar's steps, and the mouse, whose press
// and release on one cell follow the link there.
#pragma once

#include "toolkit/window.h"

int helpViewHandler(Window* window, const WindowMessage* message);
