#include "view/find_bar.h"

#include "controls/text_run.h"
#include "pages/incremental_search.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "view/page_search.h"

#include <algorithm>

namespace {

constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;
constexpr int LABEL_INDENT = 2;  // as the footer's text
constexpr int STATUS_WIDTH = 26;        // "Search wrapped to the top" and a blank
constexpr int SHORT_STATUS_WIDTH = 12;  // "not found", "wrapped"
constexpr int MIN_FIELD_WIDTH = 8;

struct StatusText {
    const char* text;
    const char* shortText;
};

constexpr StatusText NO_STATUS = {"", ""};
constexpr StatusText NOT_FOUND_STATUS = {FIND_BAR_NO_MATCH, FIND_BAR_NO_MATCH};
constexpr StatusText WRAPPED_TOP_STATUS = {SEARCH_WRAPPED_TOP, "wrapped"};
constexpr StatusText WRAPPED_END_STATUS = {SEARCH_WRAPPED_END, "wrapped"};
constexpr const char* INVALID_SHORT_STATUS = "bad regex";

enum class BarKey { Accept, Cancel, Next, Previous, SwitchRegex };

struct BarKeyBinding {
    std::string_view key;
    BarKey action;
};

constexpr BarKeyBinding BAR_KEYS[] = {
    {KEY_ENTER, BarKey::Accept},
    {KEY_ESC, BarKey::Cancel},
    {KEY_F3, BarKey::Next},
    {KEY_SHIFT_F3, BarKey::Previous},
    {KEY_CTRL_R, BarKey::SwitchRegex},
};

int fieldColumn(const FindBarRow& row) { return LABEL_INDENT + int(std::string_view(row.label).size()); }

// The field and the status share the row; on a narrow screen the status
// takes its short form, then gives way, so that what is typed is still seen.
int statusWidth(const FindBarRow& row, int rowWidth) {
    for (const int width : {STATUS_WIDTH, SHORT_STATUS_WIDTH})
        if (rowWidth - fieldColumn(row) - width - 1 >= MIN_FIELD_WIDTH) return width;
    return 0;
}

// The row in the footer's inverse colours: the label, blanks, the status.
void drawRow(FindBarRow* row) {
    setColor(row->backColor, row->foreColor);
    std::string text;
    appendRun(text, LABEL_INDENT, ' ');
    text += row->label;
    padTo(text, row->width);
    const int width = statusWidth(*row, row->width);
    const std::string& status = width == STATUS_WIDTH ? row->status : row->shortStatus;
    if (width > 0 && !status.empty()) {
        const std::size_t shown = std::min(status.size(), std::size_t(width));
        text.replace(std::size_t(row->width - width), shown, status.substr(0, shown));
    }
    putText(row->x, row->y, text.data(), std::min(int(text.size()), row->width));
    row->flags &= ~WF_REDRAW;
}

int rowHandler(Window* window, const WindowMessage* message) {
    if (window != nullptr && message != nullptr && message->code == MSG_DRAW) drawRow(static_cast<FindBarRow*>(window));
    return 0;
}

void setStatus(FindBar& bar, std::string_view text, std::string_view shortText) {
    if (bar.row.status == text && bar.row.shortStatus == shortText) return;
    bar.row.status = text;
    bar.row.shortStatus = shortText;
    bar.row.flags |= WF_REDRAW;
    // The row paints over the field: it must be drawn again on top.
    bar.field.flags |= WF_REDRAW | WF_CURSOR;
}

void setStatus(FindBar& bar, const StatusText& status) { setStatus(bar, status.text, status.shortText); }

// An expression that does not compile: why, in the bar.  False when the
// search is valid.
bool saidInvalid(FindBar& bar, const SearchText& search) {
    if (!search.invalid()) return false;
    setStatus(bar, search.error, INVALID_SHORT_STATUS);
    return true;
}

void backToStart(FindBar& bar) {
    HelpView* view = bar.view;
    snapshotPosition(view);
    view->topLine = bar.startTop;
    view->leftColumn = bar.startLeft;
    view->cursorLine = bar.startLine;
    view->cursorColumn = bar.startColumn;
    commitMove(view, 0);
}

SearchText typedSearch(const FindBar& bar) { return makeSearchText(findBarText(bar), bar.regex); }

// The page searched for a step no list serves: from where the search
// began, as if each text had been the first one typed.  A text that
// extends the one before starts from that one's match, but for the
// origin's own line: there the shorter text's match may have overlapped one
// of the longer's and hidden it ("aab" after "aa" in "aaab" from column 1),
// so that line is searched from the origin first.
PageMatch searchedStep(FindBar& bar, const SearchText& search, StepStart how, const SearchStep& from) {
    if (how == StepStart::LastMatch) {
        if (from.line == bar.startLine && !from.wrapped)
            return findMatchForward(*bar.view, search, bar.startLine, bar.startColumn);
        const PageMatch here = findMatchForwardUpTo(*bar.view, search, bar.startLine, bar.startColumn, bar.startLine);
        if (here.found) return here;
        // A match before the origin: only the rest of the wrap is left.
        if (from.wrapped) {
            PageMatch match = findMatchForwardUpTo(*bar.view, search, from.line, from.range.column, bar.startLine);
            match.wrapped = match.found;
            return match;
        }
        return findMatchForward(*bar.view, search, from.line, from.range.column);
    }
    return findMatchForward(*bar.view, search, bar.startLine, bar.startColumn);
}

// The incremental step: a text searched before has its result, one whose
// shorter form was not found or that the page's summary rules out fails at
// once, and the others narrow the list of the text's starts on the page
// where there is one.
SearchStep stepFor(FindBar& bar, const SearchText& search) {
    const TextDocument& document = bar.view->document;
    SearchStep from;
    const StepStart how = bar.steps.start(document.text.get(), search, &from);
    if (how == StepStart::Known) return from;
    SearchStep step;
    step.search = search;
    // A text the page's summary rules out everywhere needs no list narrowed.
    if (how == StepStart::NoMatch || pageLacks(*bar.view, search)) return step;
    if (bar.steps.listedStep(search, bar.startLine, bar.startColumn, &step)) return step;
    const PageMatch match = searchedStep(bar, search, how, from);
    step.found = match.found;
    step.wrapped = match.wrapped;
    step.line = match.line;
    step.range = match.range;
    return step;
}

void textChanged(FindBar& bar) {
    const SearchText search = typedSearch(bar);
    backToStart(bar);
    setPageHighlight(bar.view, search);
    if (search.empty()) {
        bar.steps.follow(search);  // nothing to list
        if (!saidInvalid(bar, search)) setStatus(bar, NO_STATUS);
        return;
    }
    SearchStep step = stepFor(bar, search);
    const PageMatch match = {step.found, step.wrapped, step.line, step.range};
    bar.steps.record(std::move(step));
    bar.steps.follow(search);
    setStatus(bar, match.found ? NO_STATUS : NOT_FOUND_STATUS);
    moveToMatch(bar.view, match, false);
}

// The text becomes the one F3 goes on with, and the newest of the history.
void searchedFor(FindBar& bar, const SearchText& search) {
    setLastSearchText(search);
    if (bar.history != nullptr) bar.history->add(search.typed);
}

// F3 or Shift+F3 with the text of the field, from the cursor.
FindStep stepAgain(FindBar& bar, const SearchText& search, bool forward) {
    searchedFor(bar, search);
    const FindStep step = findAgain(bar.view, forward);
    const StatusText* said = &NO_STATUS;
    if (step == FindStep::NotFound) said = &NOT_FOUND_STATUS;
    if (step == FindStep::Wrapped) said = forward ? &WRAPPED_TOP_STATUS : &WRAPPED_END_STATUS;
    setStatus(bar, *said);
    return step;
}

FindBarOutcome accept(FindBar& bar, const SearchText& search) {
    if (saidInvalid(bar, search)) return FindBarOutcome::Continue;
    if (search.empty()) return FindBarOutcome::Accepted;
    if (bar.offered) {
        // The text it opened with: searched again, from the cursor on.
        const FindStep step = stepAgain(bar, search, true);
        if (step == FindStep::NotFound) return FindBarOutcome::Continue;
        if (step == FindStep::Wrapped) bar.notice = SEARCH_WRAPPED_TOP;
        return FindBarOutcome::Accepted;
    }
    searchedFor(bar, search);
    if (findMatchForward(*bar.view, search, bar.startLine, bar.startColumn).found) return FindBarOutcome::Accepted;
    setStatus(bar, NOT_FOUND_STATUS);
    return FindBarOutcome::Continue;
}

}  // namespace

int openFindBar(FindBar& bar, HelpView* view, int width, int height, TextHistory* history) {
    if (view == nullptr) return 0;
    bar.buffer = ebCreate(FIND_TEXT_CHARACTERS);
    if (bar.buffer == nullptr) return 0;
    bar.view = view;
    bar.startTop = view->topLine;
    bar.startLeft = view->leftColumn;
    bar.startLine = view->cursorLine;
    bar.startColumn = view->cursorColumn;
    bar.highlightBefore = view->highlight;
    bar.currentLineBefore = view->currentMatchLine;
    bar.currentBefore = view->currentMatch;
    bar.lastBefore = lastSearchText();
    bar.history = history;

    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    // The page stays in view above the bar: a press held on it when the bar
    // opened may still be released on a link there.
    initWindow(nullptr, &bar.frame, 0, 0, 0, 0, fore, back, NEW_WINDOW | WF_PASS_CAPTURE, 0);
    initWindow(&bar.frame, &bar.row, 0, 0, 0, 0, fore, back, NEW_WINDOW, 0);
    bar.row.handler = rowHandler;
    addChild(&bar.frame, &bar.row);
    // Given the inverse colours, the field shows as a stretch of the page's
    // colours inside the bar.
    initWindow(&bar.frame, &bar.field, 0, 0, 0, 0, back, fore, NEW_WINDOW | TF_LINE_EDITING | TF_HIGH_LETTERS, 0);
    bar.field.handler = textFieldHandler;
    bar.field.buffer = bar.buffer.get();
    bar.field.history = history;
    addChild(&bar.frame, &bar.field);
    const SearchText& last = lastSearchText();
    bar.regex = last.regex;
    bar.row.label = last.regex ? FIND_BAR_REGEX_LABEL : FIND_BAR_LABEL;
    layoutFindBar(bar, width, height);
    if (!last.empty()) {
        textFieldSetText(&bar.field, last.typed, true);
        ebClearChanged(bar.buffer.get());
        bar.offered = true;
        setPageHighlight(view, last);
    }
    return 1;
}

void layoutFindBar(FindBar& bar, int width, int height) {
    const int y = std::max(height - 1, 0);
    const auto place = [y](Window& window, int x, int w) {
        window.x = x;
        window.y = y;
        window.width = std::max(w, 0);
        window.height = 1;
        window.flags |= WF_REDRAW | WF_CURSOR;
    };
    place(bar.frame, 0, width);
    place(bar.row, 0, width);
    const int fieldX = fieldColumn(bar.row);
    place(bar.field, fieldX, width - fieldX - 1 - statusWidth(bar.row, width));
    textFieldFitScroll(&bar.field);
}

bool findBarIdle(FindBar& bar, std::size_t workBytes) {
    if (bar.view == nullptr) return false;
    // The page's summary first: it speeds every key, the list only the
    // texts that extend the one it is made for.
    if (helpViewIdle(bar.view, workBytes)) return true;
    const TextDocument& document = bar.view->document;
    const auto lines = std::size_t(std::clamp<std::int32_t>(document.lineCount, 0, std::int32_t(document.lines.size())));
    return bar.steps.listSome(document.text.get(), document.lines, lines, workBytes, &document.summary);
}

bool findBarBusy(const FindBar& bar) {
    return bar.steps.listing() || (bar.view != nullptr && helpViewIdleWork(*bar.view));
}

std::string findBarText(const FindBar& bar) {
    return std::string(ebText(bar.buffer.get()), std::size_t(ebLength(bar.buffer.get())));
}

FindBarOutcome findBarKey(FindBar& bar, std::string_view key) {
    if (textFieldKey(&bar.field, key)) {
        if (ebTakeChanged(bar.buffer.get())) {
            bar.offered = false;
            textChanged(bar);
        }
        return FindBarOutcome::Continue;
    }
    const auto binding =
        std::find_if(std::begin(BAR_KEYS), std::end(BAR_KEYS), [&key](const BarKeyBinding& b) { return b.key == key; });
    if (binding == std::end(BAR_KEYS)) return FindBarOutcome::Continue;
    const SearchText search = typedSearch(bar);
    switch (binding->action) {
    case BarKey::Accept: return accept(bar, search);
    case BarKey::Cancel:
        backToStart(bar);
        setPageHighlight(bar.view, bar.highlightBefore);
        setCurrentMatchOf(bar.view, bar.currentLineBefore, bar.currentBefore);
        setLastSearchText(bar.lastBefore);
        return FindBarOutcome::Cancelled;
    case BarKey::SwitchRegex:
        bar.regex = !bar.regex;
        bar.row.label = bar.regex ? FIND_BAR_REGEX_LABEL : FIND_BAR_LABEL;
        layoutFindBar(bar, bar.frame.width, bar.frame.y + 1);
        // Searched for again as the other kind, from where the search began.
        bar.offered = false;
        textChanged(bar);
        return FindBarOutcome::Continue;
    case BarKey::Next:
    case BarKey::Previous:
        if (saidInvalid(bar, search) || search.empty()) return FindBarOutcome::Continue;
        // Enter after F3 keeps the match F3 went to.
        bar.offered = false;
        stepAgain(bar, search, binding->action == BarKey::Next);
        return FindBarOutcome::Continue;
    }
    return FindBarOutcome::Continue;
}
