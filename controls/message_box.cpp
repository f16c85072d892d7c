/*
 * Fills a dialog from the message, the title or its default, and the button captions, then runs it
 * and returns runDialog's result.
 */
#include "controls/message_box.h"

#include "controls/dialog_loop.h"

namespace {
constexpr int MESSAGE_ROWS = 6;
constexpr const char* DEFAULT_TITLE = "dravik";
}  // namespace

int messageBox(LoopStack& loops, const std::string& message, const char* title,
               std::initializer_list<const char*> captions) {
    DialogWindows dialog;
    buildDialog(dialog, DialogContent{title ? title : DEFAULT_TITLE, message, MESSAGE_ROWS, nullptr, captions});
    return runDialog(loops, dialog);
}
