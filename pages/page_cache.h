// Pages recently shown, kept whole (text, lines and links) so that going
// back to one costs no read, no inflating and no line split.  The pages are
// held under a budget of bytes; the one kept longest ago goes first.
#pragma once

#include "pages/text_document.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

// Room for a few pages at the page limit (64 MB of text and its tables).
inline constexpr std::size_t PAGE_CACHE_BUDGET_BYTES = std::size_t(256) << 20;

// What a loaded page costs: its text, its line table and its link slots.
std::size_t documentBytes(const TextDocument& document);

class PageCache {
public:
    // A page is known by its kind, its name and the source it came from
    // (a number that changes whenever the source is opened anew).
    struct Key {
        std::int32_t kind = 0;
        std::string name;
        std::uint64_t source = 0;
        bool operator==(const Key&) const = default;
    };

    explicit PageCache(std::size_t budgetBytes = PAGE_CACHE_BUDGET_BYTES) : budget(budgetBytes) {}

    // Moves the page out of the cache into `document`: 1 when it was held.
    int take(const Key& key, TextDocument* document);
    // Keeps `document` as the page `key` names, in place of any page kept
    // under that key, then lets the oldest pages go while the cache is over
    // its budget.  A page larger than the whole budget is not kept.
    void keep(Key key, TextDocument document);
    void clear();
    std::size_t bytes() const { return held; }
    std::size_t size() const { return pages.size(); }

private:
    struct Page {
        Key key;
        TextDocument document;
        std::size_t bytes = 0;
    };
    std::list<Page> pages;  // the page kept most recently first
    std::size_t held = 0;
    std::size_t budget;
};
