/*
 * Holds loaded pages in a list, newest first, beside a running byte total that take, keep and
 * clear each change together with the list.
 */
#include "pages/page_cache.h"

#include <utility>

std::size_t documentBytes(const TextDocument& document) {
    const LineTable& lines = document.lines;
    std::size_t bytes = document.text != nullptr ? std::size_t(document.textLength) + 1 : 0;
    // Capacity, not size, since reserved room takes memory too.
    bytes += lines.starts.capacity() * sizeof(std::uint32_t);
    bytes += lines.linked.capacity() * sizeof(LineTable::LinkedLine);
    bytes += std::size_t(lines.reservedLinks) * sizeof(LinkSpan);
    bytes += document.summary.bytes();
    return bytes;
}

int PageCache::take(const Key& key, TextDocument* document) {
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        if (!(page->key == key)) continue;
        held -= page->bytes;
        *document = std::move(page->document);
        pages.erase(page);
        return 1;
    }
    return 0;
}

void PageCache::keep(Key key, TextDocument document) {
    TextDocument old;
    // Done before the checks below, so a page refused there still displaces the old one under its
    // key.
    take(key, &old);
    const std::size_t bytes = documentBytes(document);
    if (document.text == nullptr || bytes > budget) return;
    pages.push_front(Page{std::move(key), std::move(document), bytes});
    held += bytes;
    // Ends before the new page, which fits alone: with budget 100, adding 50 to a held 60 drops
    // the 60.
    while (held > budget) {
        held -= pages.back().bytes;
        pages.pop_back();
    }
}

void PageCache::clear() {
    pages.clear();
    held = 0;
}
