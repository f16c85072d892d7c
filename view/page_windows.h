// The help view and its scroll bar as every screen that shows a page lays
// them out: the bar in the right border column of a frame `width` x
// `height`, the view inside the border.  The main screen, the tests and the
// benchmarks all build them here, so they cannot drift apart.
#pragma once

#include "toolkit/window.h"
#include "view/help_view.h"
#include "view/scroll_bar.h"

// Places both windows for a frame of that size, in the current default
// colours, flagged to be drawn; their handlers and links are kept.
void placePageWindows(ContainerWindow* desktop, ScrollBar* bar, HelpView* view, int width, int height);
// Places them and wires them up: handlers, the bar's target, the view's bar,
// and both as children of `desktop`, bar first.
void buildPageWindows(ContainerWindow* desktop, ScrollBar* bar, HelpView* view, int width, int height);
