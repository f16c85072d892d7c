#include "view/manual_search.h"

#include "helpfile/ascii_case.h"
#include "helpfile/help_file.h"
#include "pages/text_document.h"
#include "toolkit/module_state.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int CONTEXT_BEFORE = 20;        // shown bytes kept before a match
constexpr int CONTEXT_WIDTH = 64;         // shown bytes kept in all
constexpr std::size_t RESULTS_KEPT = 16;  // results pages Back and Forward can reach

// A results page's name begins with a NUL byte, which no name of the help
// file holds; its kind keeps it apart from pages anyway.
const std::string RESULTS_NAME_PREFIX("\0results ", 9);

struct KeptResults {
    std::string name;
    SearchResults results;
    std::string text;
};

std::deque<KeptResults> kept;
std::uint64_t resultsSerial = 0;
const int keptReset = registerStateReset([] {
    kept.clear();
    resultsSerial = 0;
});

// The shown text of the line around the match, TABs (and literal ones) as
// blanks.
std::string contextOf(std::string_view lineBytes, ColumnRange range) {
    std::string shown;
    shownCharacters(lineBytes, false, &shown);
    std::size_t index = 0;
    for (std::int32_t column = 0; index < shown.size() && column < range.column; ++index)
        column += shown[index] == '\t' ? 3 : 1;
    const std::size_t from = index > std::size_t(CONTEXT_BEFORE) ? index - CONTEXT_BEFORE : 0;
    std::string context = shown.substr(from, CONTEXT_WIDTH);
    std::replace(context.begin(), context.end(), '\t', ' ');
    std::replace(context.begin(), context.end(), SHOWN_LITERAL_TAB, ' ');
    if (from > 0) context.insert(0, "...");
    if (from + CONTEXT_WIDTH < shown.size()) context += "...";
    return context;
}

// Bytes the markup would act on are written as literal pairs, so a name or
// a line of any page shows as it is.
void appendShownAs(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == MARKUP_ESCAPE || b == MARKUP_SPAN_START || b == MARKUP_LINK_TEXT || b == MARKUP_ANCHOR_NAME ||
            b == MARKUP_SPAN_END || b == '\r' || b == '\n')
            out.push_back(char(MARKUP_ESCAPE));
        out.push_back(c);
    }
}

void appendLink(std::string& out, const std::string& target, std::string_view text) {
    out.push_back(char(MARKUP_SPAN_START));
    out += target;
    out.push_back(char(MARKUP_LINK_TEXT));
    appendShownAs(out, text);
    out.push_back(char(MARKUP_SPAN_END));
}

std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const KeptResults* keptByName(std::string_view name) {
    for (const KeptResults& k : kept)
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace

SearchResults searchManual(HelpFile& helpFile, const SearchText& search,
                           const std::function<bool(const ScanProgress&)>& keepGoing) {
    SearchResults results;
    results.search = search;
    if (search.empty()) return results;
    const int entries = helpFile.entryCount();

    // A chunk's place in results.pages, or -1 when it is damaged.
    std::unordered_map<std::int64_t, int> chunkPage;
    // Names already given to a page: a later entry of the same name can
    // never be opened by it, as the lookup takes the first one that reads.
    std::unordered_set<std::string> namesTaken;
    std::unordered_set<std::int64_t> chunksSeen;
    for (int e = 0; e < entries; ++e) {
        const std::int64_t chunk = helpFile.entryChunk(e);
        if (chunk >= 0) chunksSeen.insert(chunk);
    }
    results.pagesInFile = int(chunksSeen.size());

    std::vector<char> page;
    std::string scratch;
    std::int64_t linesKept = 0;
    for (int e = 0; e < entries; ++e) {
        const std::string_view name = helpFile.entryName(e);
        const std::int64_t chunk = helpFile.entryChunk(e);
        if (name.empty() || chunk < 0) continue;
        std::string key = asciiLowered(name);
        if (namesTaken.count(key)) continue;
        const auto known = chunkPage.find(chunk);
        if (known != chunkPage.end()) {
            if (known->second < 0) continue;  // damaged: not this name's page
            namesTaken.insert(std::move(key));
            PageResult& alias = results.pages[std::size_t(known->second)];
            alias.nameMatches = alias.nameMatches || textContains(search, name);
            continue;
        }
        if (helpFile.readPageChunk(chunk, &page) < 0) {
            chunkPage[chunk] = -1;
            continue;
        }
        namesTaken.insert(std::move(key));
        chunkPage[chunk] = int(results.pages.size());
        PageResult result;
        result.name = name;
        result.nameMatches = textContains(search, name);
        scanPage(
            std::string_view(page.data(), page.size()), search,
            [&](const PageHit& hit) {
                ++result.hitCount;
                // Beyond the listed lines only the counts matter, except for a
                // page whose name matches: it goes to the front.
                const bool room = linesKept < HIT_LINES_LISTED || result.nameMatches;
                if (int(result.hits.size()) < HITS_PER_PAGE && room) {
                    result.hits.push_back({hit.line, hit.range, contextOf(hit.lineBytes, hit.range)});
                    ++linesKept;
                }
                return true;
            },
            &scratch);
        ++results.pagesScanned;
        results.hitCount += result.hitCount;
        results.pages.push_back(std::move(result));
        if (keepGoing && !keepGoing({results.pagesScanned, results.pagesInFile, results.hitCount})) {
            results.cancelled = results.pagesScanned < results.pagesInFile;
            break;
        }
    }
    std::erase_if(results.pages, [](const PageResult& p) { return p.hitCount == 0 && !p.nameMatches; });
    std::stable_partition(results.pages.begin(), results.pages.end(),
                          [](const PageResult& p) { return p.nameMatches; });
    return results;
}

std::string resultsPageText(const SearchResults& results) {
    std::string out = results.search.regex ? "Search for the regular expression \"" : "Search for \"";
    appendShownAs(out, results.search.typed);
    out += "\": " + plural(results.hitCount, "hit", "hits") + " in " +
           plural(std::int64_t(results.pages.size()), "page", "pages") + "\r\n";
    if (results.cancelled)
        out += "Stopped after " + std::to_string(results.pagesScanned) + " of " +
               plural(results.pagesInFile, "page", "pages") + "\r\n";
    std::int64_t listed = 0;
    std::int64_t notListed = 0;
    for (std::size_t p = 0; p < results.pages.size(); ++p) {
        const PageResult& page = results.pages[p];
        out += "\r\n";
        appendLink(out, "p" + std::to_string(p), page.name);
        out += "  (" + plural(page.hitCount, "hit", "hits") + ")\r\n";
        for (std::size_t h = 0; h < page.hits.size(); ++h) {
            if (listed == HIT_LINES_LISTED) break;
            const SearchHit& hit = page.hits[h];
            out += "   ";
            appendLink(out, "h" + std::to_string(p) + "." + std::to_string(h),
                       std::to_string(hit.line + 1) + ": " + hit.context);
            out += "\r\n";
            ++listed;
        }
    }
    notListed = results.hitCount - listed;
    if (notListed > 0) out += "\r\n" + plural(notListed, "more hit is", "more hits are") + " not listed.\r\n";
    return out;
}

PageRef keepSearchResults(SearchResults results) {
    KeptResults entry;
    entry.name = RESULTS_NAME_PREFIX + std::to_string(++resultsSerial);
    entry.text = resultsPageText(results);
    entry.results = std::move(results);
    PageRef page{PageKind::SearchResults, entry.name};
    kept.push_back(std::move(entry));
    if (kept.size() > RESULTS_KEPT) kept.pop_front();
    return page;
}

int resultsPageBytes(const std::string& name, std::string* text, SearchText* search) {
    const KeptResults* found = keptByName(name);
    if (found == nullptr) return 0;
    if (text) *text = found->text;
    if (search) *search = found->results.search;
    return 1;
}

const SearchResults* keptSearchResults(std::string_view name) {
    const KeptResults* found = keptByName(name);
    return found == nullptr ? nullptr : &found->results;
}
