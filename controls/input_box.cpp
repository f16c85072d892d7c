#include "controls/input_box.h"

#include "controls/dialog_loop.h"
#include "controls/edit_buffer.h"

namespace {
constexpr int FIELD_CHARACTERS = 256;  // the buffer holds 259: capacity 260 less the zero
constexpr int PROMPT_ROWS = 4;
}  // namespace

int inputBox(LoopStack& loops, std::string& text, const std::string& prompt,
             std::initializer_list<const char*> captions, const InputBoxOptions& options) {
    EditBufferPtr buffer = ebCreate(FIELD_CHARACTERS);
    // Without a buffer there is nothing to edit: as if Esc had been pressed,
    // with the caller's text as it was.
    if (buffer == nullptr) return 0;

    DialogWindows dialog;
    buildDialog(dialog, DialogContent{{}, prompt, PROMPT_ROWS, buffer.get(), captions});
    TextEntryField& field = dialog.field;
    if (options.lineEditing) field.flags |= TF_LINE_EDITING;
    field.history = options.history;
    textFieldSetText(&field, text, options.selectText && !text.empty());
    // The prompt the owner rewrites is the static text's own: redrawn
    // whenever it changed.
    const auto rewritePrompt = [&dialog](const auto& rewrite) {
        std::string shown = dialog.text.text;
        const bool result = rewrite(shown);
        if (shown != dialog.text.text) {
            dialog.text.text = shown;
            dialog.text.flags |= WF_REDRAW;
        }
        return result;
    };
    if (options.onKey)
        dialog.ownerKey = [&](std::string_view key) {
            return rewritePrompt([&](std::string& prompt) { return options.onKey(key, prompt); });
        };
    if (options.accepts)
        dialog.mayEnd = [&](int button) {
            if (button != 1) return true;
            const std::string typed(ebText(buffer.get()), std::size_t(ebLength(buffer.get())));
            return rewritePrompt([&](std::string& prompt) { return options.accepts(typed, prompt); });
        };

    const int result = runDialog(loops, dialog);
    text.assign(ebText(buffer.get()), std::size_t(ebLength(buffer.get())));
    return result;
}
