/*
 * Lays out the page view and its scroll bar from the frame's size, apart from the wiring, so
 * placing them again repeats none of it.
 */
#include "view/page_windows.h"

#include "toolkit/screen.h"
#include "view/help_view_input.h"

namespace {

constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;

}  // namespace

void placePageWindows(ContainerWindow* desktop, ScrollBar* bar, HelpView* view, int width, int height) {
    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    // In an 80 x 25 frame the bar takes column 79 and the view columns 1 to 78, both on rows 1 to
    // 23.
    initWindow(desktop, bar, width - 1, 1, 1, height - 2, fore, back, NEW_WINDOW | SB_VERTICAL, 0);
    initWindow(desktop, view, 1, 1, width - 2, height - 2, fore, back, NEW_WINDOW, 0);
}

void buildPageWindows(ContainerWindow* desktop, ScrollBar* bar, HelpView* view, int width, int height) {
    if (desktop == nullptr || bar == nullptr || view == nullptr) return;
    placePageWindows(desktop, bar, view, width, height);
    bar->handler = scrollBarHandler;
    bar->target = view;
    view->handler = helpViewHandler;
    // Page loads set the bar's range and position through this pointer, and skip that while it is
    // null.
    view->scrollBar = bar;
    addChild(desktop, bar);
    addChild(desktop, view);
}
