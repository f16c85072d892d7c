#include "view/navigation.h"

#include "controls/message_box.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "helpfile/path_text.h"
#include "pages/page_cache.h"
#include "pages/text_document.h"
#include "toolkit/modal_session.h"
#include "view/help_view.h"
#include "view/manual_search.h"
#include "view/scroll_bar.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Help-file pages recently left, whole, so that Back and Forward to a page
// that took long to read (a large page of a compressed file) cost no read.
// Text files are read again on every visit, since they may have changed;
// results pages are made anew from their search.
PageCache pageCache;
PageCache::Key shownPage;  // the page in the view, as the cache would name it

// A text file as page bytes: one that is valid UTF-8 is turned into code
// page 437, on every system; anything else is kept byte for byte.
int readTextFile(HelpView&, const std::string& path, TextDocument* document, SearchText*) {
    if (!loadTextFile(document, path)) return 0;
    if (document->textLength <= 0) return 1;
    std::string page;
    if (!utf8ToPageText({document->text.get(), std::size_t(document->textLength)}, page)) return 1;
    // Code page 437 never takes more bytes than UTF-8: the text fits in place.
    std::copy(page.begin(), page.end(), document->text.get());
    std::fill(document->text.get() + page.size(), document->text.get() + document->textLength + 1, '\0');
    document->textLength = std::int32_t(page.size());
    return 1;
}

// A page of the help file, by its name.
int readTopic(HelpView& view, const std::string& name, TextDocument* document, SearchText*) {
    if (view.helpFile == nullptr) return 0;
    HelpFile& helpFile = *view.helpFile;
    const int length = helpFile.findPage(name);
    if (length < 0) return 0;
    // The text as the reader read it, with no copy.
    if (OwnedBytes staged; helpFile.takePageText(&staged))
        return adoptDocumentText(document, std::move(staged), length);
    if (!allocateDocument(document, length)) return 0;
    if (!helpFile.readPageBytes(document->text.get(), length)) {
        freeDocument(document);
        return 0;
    }
    return 1;
}

// A results page while its results are kept; its matches are highlighted.
int readResultsPage(HelpView&, const std::string& name, TextDocument* document, SearchText* highlight) {
    std::string text;
    if (!resultsPageBytes(name, &text, highlight) || !allocateDocument(document, std::int32_t(text.size()))) return 0;
    std::copy(text.begin(), text.end(), document->text.get());
    return 1;
}

// How a page of each kind is read into an empty document of its own, and
// the matches it shows highlighted (1 when the whole text is there), and
// whether a page of the kind left is kept whole in the cache.
using PageReader = int (*)(HelpView& view, const std::string& name, TextDocument* document, SearchText* highlight);
struct PageKindLoading {
    PageReader read;
    bool cached;
};
constexpr std::array<PageKindLoading, 3> PAGE_KINDS = {{
    {readTopic, true},
    {readTextFile, false},
    {readResultsPage, false},
}};
static_assert(int(PageKind::Topic) == 0 && int(PageKind::TextFile) == 1 && int(PageKind::SearchResults) == 2);

const PageKindLoading* loadingOf(const PageRef& page) {
    const auto kind = std::size_t(page.kind);
    return kind < PAGE_KINDS.size() ? &PAGE_KINDS[kind] : nullptr;
}

// The cache's name for the page as `view`'s help file, open as it is now,
// would give it.
PageCache::Key cacheKeyOf(const HelpView& view, const PageRef& page) {
    return {std::int32_t(page.kind), page.name, view.helpFile != nullptr ? view.helpFile->generation() : 0};
}

// Takes the page from the cache, or reads it and builds its tables.  With
// `firstLines`, a big page's table is built only that far: its first screen
// can be shown before the rest are found (finishLines).
int readPage(HelpView& view, const PageRef& page, TextDocument* loaded, SearchText* highlight, int firstLines) {
    if (page.name.empty()) return 0;  // the start-up slot of the history names nothing
    const PageKindLoading* loading = loadingOf(page);
    if (loading == nullptr) return 0;
    if (loading->cached && pageCache.take(cacheKeyOf(view, page), loaded)) return 1;
    if (!loading->read(view, page.name, loaded, highlight)) return 0;
    if (firstLines > 0 && loaded->textLength >= EARLY_PAINT_BYTES) {
        splitFirstLines(loaded, std::size_t(firstLines));
        if (linesPending(*loaded)) return 1;
    } else {
        splitLines(loaded);
    }
    buildLinkTables(loaded);
    return 1;
}

void finishLines(TextDocument* document) {
    if (!linesPending(*document)) return;
    finishSplitLines(document);
    buildLinkTables(document);
}

// The page the view shows goes into the cache when its kind is kept there
// (and it was read from the file that is still open); any other goes as
// before.
void keepShownPage(HelpView* view) {
    const PageKindLoading* loading = loadingOf(view->page);
    const bool keep = loading != nullptr && loading->cached && shownPage == cacheKeyOf(*view, view->page) &&
                      view->document.text != nullptr;
    if (!keep) return;
    pageCache.keep(shownPage, std::move(view->document));
    freeDocument(&view->document);
}

// The new text replaces the view's only once it has been read, so a failed
// load leaves the page shown intact.  Line and link tables point into the
// text buffer, which keeps its address when the document moves.  The page
// replaced is released after the new one has been drawn.
int loadInto(HelpView* view, const PageRef& page, int firstLines) {
    // The page kept since the last load goes before another is read, so
    // that besides the page cache no more than two pages are ever held.
    releaseReplacedPage(view);
    TextDocument loaded;
    SearchText highlight;  // a highlight belongs to the page it was found on
    if (!readPage(*view, page, &loaded, &highlight, firstLines)) return 0;
    keepShownPage(view);
    replaceDocument(view, std::move(loaded));
    shownPage = cacheKeyOf(*view, page);
    forgetDrawnRows();
    view->renderMode = RENDER_MARKUP;
    view->page = page;
    view->highlight = std::move(highlight);
    return 1;
}

void syncScrollBar(HelpView* view) {
    if (view->scrollBar == nullptr) return;
    setScrollRange(view->scrollBar, 0, view->document.lineCount - view->height + 1);
    setScrollPosition(view->scrollBar, view->topLine);
}

// A page whose table holds only its first screen is shown, then its lines
// are all found, and the scroll bar takes their count, before the load
// returns: no one else ever sees the table half built.  The first screen
// has its rows, the cursor on the first cell, and the thumb in the first
// slot, which is where any count of lines puts position 0; so the drawing
// that follows the load changes no cell.
void paintThenFinish(HelpView* view, const PaintNow& paint) {
    if (!linesPending(view->document)) return;
    view->flags |= WF_REDRAW | WF_CURSOR;
    paint();
    finishLines(&view->document);
    syncScrollBar(view);
}

// A remembered position is put back as stored when the page is unchanged;
// a page that has changed on disk since is held to the bounds the view's
// own moves keep, so no search or row starts past the end of its lines.
void restorePosition(HelpView* view, const HistoryEntry& entry) {
    const int lines = view->document.lineCount;
    const int lastTop = std::max({0, lines - 1, lines - view->height + 1});
    view->cursorLine = std::clamp(entry.cursorLine, 0, lines);
    view->cursorColumn = std::clamp(entry.cursorColumn, 0, MAX_COLUMN);
    view->topLine = std::clamp(entry.topLine, 0, lastTop);
    view->leftColumn = std::max(entry.leftColumn, 0);
    // A resize since keeps the cursor in the view; the page was not shown
    // then, so that is done now.
    const bool resized = entry.viewWidth != view->width || entry.viewHeight != view->height;
    if (entry.viewWidth > 0 && entry.viewHeight > 0 && resized) {
        snapshotPosition(view);
        commitMove(view, MOVED_LEFT | MOVED_RIGHT | MOVED_UP | MOVED_DOWN);
    }
}

// A notice's box is placed on the screen, not in the view: on a short
// screen it also covers the frame and the footer, and a dialog does not
// give back what it covered.  Every window under it is drawn again.
void noticeOverTopLevel(HelpView* view, const std::string& text) {
    if (view->loops != nullptr) {
        messageBox(*view->loops, text, nullptr, {"OK"});
    } else {
        LoopStack none;
        messageBox(none, text, nullptr, {"OK"});
    }
    if (topLevelCount() == 0) return;
    ContainerWindow* top = topLevelAt(topLevelCount() - 1);
    for (int i = 0; i < top->childCount; ++i)
        if (top->children[i] != nullptr) top->children[i]->flags |= WF_REDRAW;
}

// Leaves the current position for the one in `slot` and loads it.
void stepTo(HelpView* view, int slot) {
    storeViewPosition(view);
    loadPage(view, nullptr, &enterHistorySlot(slot), {});
    view->flags |= WF_REDRAW | WF_CURSOR;
}

}  // namespace

int loadPage(HelpView* view, const PageRef* page, const HistoryEntry* entry, const PaintNow& paintFirstScreen) {
    if (view == nullptr) return 0;
    const int firstLines = paintFirstScreen ? view->height : 0;
    if (page != nullptr && loadInto(view, *page, firstLines)) {
        view->cursorLine = 0;
        view->cursorColumn = 0;
        view->topLine = 0;
        view->leftColumn = 0;
        syncScrollBar(view);
        paintThenFinish(view, paintFirstScreen);
        return 1;
    }
    if (entry != nullptr) {
        // A copy: the entry may be changed by what the load replaces.
        const HistoryEntry remembered = *entry;
        // A remembered position may lie anywhere: the table is built whole.
        if (loadInto(view, remembered.page, 0)) {
            restorePosition(view, remembered);
            syncScrollBar(view);
            return 1;
        }
    }
    return 0;
}

void goToPage(HelpView* view, const PageRef& page, const PaintNow& paintFirstScreen) {
    if (view == nullptr) return;
    storeViewPosition(view);
    if (page.name.find("://") != std::string::npos) {
        noticeOverTopLevel(view, "Internet Link:\n\n" + page.name);
    } else if (loadPage(view, &page, nullptr, paintFirstScreen)) {
        pushHistoryPosition(view);
    } else {
        // A file's path is shown as page text.
        noticeOverTopLevel(
            view, "Page not found:\n\n" + (page.kind == PageKind::TextFile ? pageTextFromPath(page.name) : page.name));
    }
    view->flags |= WF_REDRAW | WF_CURSOR;
}

void goToTopic(HelpView* view, const std::string& name, const PaintNow& paintFirstScreen) {
    goToPage(view, topicPage(name), paintFirstScreen);
}

void historyBack(HelpView* view) {
    if (view == nullptr) return;
    if (const int slot = historySlotBack(); slot >= 0) stepTo(view, slot);
}

void historyForward(HelpView* view) {
    if (view == nullptr) return;
    if (const int slot = historySlotForward(); slot >= 0) stepTo(view, slot);
}
