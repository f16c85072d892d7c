#include "view/navigation.h"

#include "controls/message_box.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "pages/page_cache.h"
#include "pages/text_document.h"
#include "view/help_view.h"
#include "view/manual_search.h"
#include "view/scroll_bar.h"

#include <algorithm>
#include <utility>

namespace {

// Help-file pages recently left, whole, so that Back and Forward to a page
// that took long to read (a large page of a compressed file) cost no read.
// Text files are read again on every visit, since they may have changed;
// results pages are made anew from their search.
PageCache pageCache;
PageCache::Key shownPage;  // the page in the view, as the cache would name it

int readText(TextDocument* document, const std::string& name, int isTextFile);

PageCache::Key cacheKeyOf(const std::string& name, int isTextFile) {
    return {isTextFile, name, helpFileGeneration()};
}

// Takes the page from the cache, or reads it and builds its tables.
int readPage(TextDocument* loaded, const std::string& name, int isTextFile) {
    if (isTextFile == 0 && pageCache.take(cacheKeyOf(name, isTextFile), loaded)) return 1;
    if (!readText(loaded, name, isTextFile)) return 0;
    splitLines(loaded);
    buildLinkTables(loaded);
    return 1;
}

// The page the view shows goes into the cache when it is a help-file page
// (read from the file that is still open); any other goes as before.
void keepShownPage(HelpView* view) {
    const bool fromFile = shownPage.kind == 0 && shownPage.name == view->topicName && view->isTextFile == 0 &&
                          shownPage.source == helpFileGeneration() && view->document.text != nullptr;
    if (!fromFile) return;
    pageCache.keep(shownPage, std::move(view->document));
    freeDocument(&view->document);
}

// A remembered kind of page; anything else is taken as a help-file page.
int pageKind(std::int32_t stored) { return stored == 1 || stored == PAGE_SEARCH_RESULTS ? stored : 0; }

// A text file in the system's character set, as page bytes: a UTF-8 file
// on a UTF-8 system is turned into code page 437; anything else is kept.
int readTextFile(TextDocument* document, const std::string& path) {
    if (!loadTextFile(document, path)) return 0;
    if (fileTextEncoding() != FileTextEncoding::UTF8 || document->textLength <= 0) return 1;
    std::string page;
    if (!utf8ToPageText({document->text.get(), std::size_t(document->textLength)}, page)) return 1;
    // Code page 437 never takes more bytes than UTF-8: the text fits in place.
    std::copy(page.begin(), page.end(), document->text.get());
    std::fill(document->text.get() + page.size(), document->text.get() + document->textLength + 1, '\0');
    document->textLength = std::int32_t(page.size());
    return 1;
}

// Reads the named page, or the text file at that path, into an empty
// document of its own.  1 when the whole text is there.
int readText(TextDocument* document, const std::string& name, int isTextFile) {
    if (name.empty()) return 0;  // the start-up slot of the history names nothing
    if (isTextFile == PAGE_SEARCH_RESULTS) {
        std::string text;
        if (!resultsPageBytes(name, &text, nullptr) || !allocateDocument(document, std::int32_t(text.size()))) return 0;
        std::copy(text.begin(), text.end(), document->text.get());
        return 1;
    }
    if (isTextFile) return readTextFile(document, name);
    const int length = findPage(name);
    if (length < 0) return 0;
    // The text as the reader read it, with no copy.
    if (OwnedBytes staged; takePageText(&staged)) return adoptDocumentText(document, std::move(staged), length);
    if (!allocateDocument(document, length)) return 0;
    if (!readPageBytes(document->text.get(), length)) {
        freeDocument(document);
        return 0;
    }
    return 1;
}

// The new text replaces the view's only once it has been read, so a failed
// load leaves the page shown intact.  Line and link tables point into the
// text buffer, which keeps its address when the document moves.  The page
// replaced is released after the new one has been drawn.
int loadInto(HelpView* view, const std::string& name, int isTextFile) {
    // The page kept since the last load goes before another is read, so
    // that besides the page cache no more than two pages are ever held.
    releaseReplacedPage(view);
    TextDocument loaded;
    if (!readPage(&loaded, name, isTextFile)) return 0;
    keepShownPage(view);
    replaceDocument(view, std::move(loaded));
    shownPage = cacheKeyOf(name, isTextFile);
    forgetDrawnRows();
    view->renderMode = RENDER_MARKUP;
    view->isTextFile = isTextFile;
    view->topicName = name;
    view->highlight = SearchText{};  // a highlight belongs to the page it was found on
    if (isTextFile == PAGE_SEARCH_RESULTS) resultsPageBytes(name, nullptr, &view->highlight);
    return 1;
}

void syncScrollBar(HelpView* view) {
    if (view->scrollBar == nullptr) return;
    setScrollRange(view->scrollBar, 0, view->document.lineCount - view->height + 1);
    setScrollPosition(view->scrollBar, view->topLine);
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
void noticeOverTopLevel(const std::string& text) {
    messageBox(text, nullptr, {"OK"});
    if (topLevelCount() == 0) return;
    ContainerWindow* top = topLevelAt(topLevelCount() - 1);
    for (int i = 0; i < top->childCount; ++i)
        if (top->children[i] != nullptr) top->children[i]->flags |= WF_REDRAW;
}

}  // namespace

int loadPage(HelpView* view, const std::string* name, int isTextFile, const HistoryEntry* entry) {
    if (view == nullptr) return 0;
    if (name != nullptr && loadInto(view, *name, isTextFile)) {
        view->cursorLine = 0;
        view->cursorColumn = 0;
        view->topLine = 0;
        view->leftColumn = 0;
        syncScrollBar(view);
        return 1;
    }
    if (entry != nullptr) {
        // A copy: the entry may be changed by what the load replaces.
        const HistoryEntry remembered = *entry;
        if (loadInto(view, remembered.topicName, pageKind(remembered.isTextFile))) {
            restorePosition(view, remembered);
            syncScrollBar(view);
            return 1;
        }
    }
    return 0;
}

void goToTopic(HelpView* view, const std::string& name, int isTextFile) {
    if (view == nullptr) return;
    storeViewPosition(view);
    if (name.find("://") != std::string::npos) {
        noticeOverTopLevel("Internet Link:\n\n" + name);
    } else if (loadPage(view, &name, isTextFile, nullptr)) {
        pushHistoryPosition(view);
    } else {
        // A file's path is shown as the page text it stands for.
        noticeOverTopLevel("Page not found:\n\n" + (isTextFile == 1 ? fileTextToPageText(name) : name));
    }
    view->flags |= WF_REDRAW | WF_CURSOR;
}
