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
// What the kept results may cost together (their text and lists): older
// ones go first beyond it, the newest always stays.
constexpr std::size_t KEPT_RESULTS_BYTES = 64 * 1024 * 1024;

// A results page's name begins with a NUL byte, which no name of the help
// file holds; its kind keeps it apart from pages anyway.
const std::string RESULTS_NAME_PREFIX("\0results ", 9);

struct KeptResults {
    std::string name;
    SearchResults results;
    std::string text;
    std::size_t bytes = 0;  // about what it costs in memory
};

std::size_t costOf(const KeptResults& k) {
    std::size_t bytes = sizeof k + k.text.capacity() + k.name.capacity();
    for (const PageResult& page : k.results.pages) {
        bytes += sizeof page + page.name.capacity();
        for (const SearchHit& hit : page.hits) bytes += sizeof hit + hit.context.capacity();
    }
    return bytes;
}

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

namespace {

// What the scan knows of a page chunk it has met.
struct ChunkState {
    int listed = -1;       // its place in results.pages, or -1
    bool damaged = false;  // it could not be read
    int entry = 0;         // the entry that named it first
    std::int64_t hits = 0;
};

// Hit lines kept under the caps: HITS_PER_PAGE for one page, and
// HIT_LINES_LISTED in all, counted apart for pages whose names match (they
// are listed first).
struct HitKeeping {
    std::int64_t lines = 0;
    std::int64_t nameLines = 0;
    bool room(const PageResult& page) const {
        return int(page.hits.size()) < HITS_PER_PAGE && (page.nameMatches ? nameLines : lines) < HIT_LINES_LISTED;
    }
    void kept(const PageResult& page) { ++(page.nameMatches ? nameLines : lines); }
};

// Pages listed so far, of each kind, against MAX_PAGES_LISTED.
struct PageKeeping {
    int pages = 0;
    int namePages = 0;
    bool room(bool nameMatches) const { return (nameMatches ? namePages : pages) < MAX_PAGES_LISTED; }
    void kept(bool nameMatches) { ++(nameMatches ? namePages : pages); }
};

}  // namespace

SearchResults searchManual(HelpFile& helpFile, const SearchText& search,
                           const std::function<bool(const ScanProgress&)>& keepGoing) {
    SearchResults results;
    results.search = search;
    if (search.empty()) return results;
    const int entries = helpFile.entryCount();

    std::unordered_map<std::int64_t, ChunkState> chunks;
    // Names already given to a page: a later entry of the same name can
    // never be opened by it, as the lookup takes the first one that reads.
    std::unordered_set<std::string> namesTaken;
    {
        std::vector<std::int64_t> seen;
        seen.reserve(std::size_t(entries));
        for (int e = 0; e < entries; ++e)
            if (const std::int64_t chunk = helpFile.entryChunk(e); chunk >= 0) seen.push_back(chunk);
        std::sort(seen.begin(), seen.end());
        results.pagesInFile = int(std::unique(seen.begin(), seen.end()) - seen.begin());
    }

    std::vector<char> page;
    std::string scratch;
    HitKeeping hitKeeping;
    PageKeeping pageKeeping;
    const auto progress = [&](std::int64_t pageHits) {
        return !keepGoing || keepGoing({results.pagesScanned, results.pagesInFile, results.hitCount + pageHits});
    };
    // A page listed late: the first name of a page without hits whose alias
    // turns out to hold the text.
    const auto list = [&](PageResult result, ChunkState& state) {
        const bool name = result.nameMatches;
        if (!pageKeeping.room(name)) return;
        pageKeeping.kept(name);
        state.listed = int(results.pages.size());
        results.pages.push_back(std::move(result));
    };
    for (int e = 0; e < entries; ++e) {
        const std::string_view name = helpFile.entryName(e);
        const std::int64_t chunk = helpFile.entryChunk(e);
        if (name.empty() || chunk < 0) continue;
        std::string key = asciiLowered(name);
        if (namesTaken.count(key)) continue;
        const auto known = chunks.find(chunk);
        if (known != chunks.end()) {
            ChunkState& state = known->second;
            if (state.damaged) continue;  // not this name's page
            namesTaken.insert(std::move(key));
            if (!textContains(search, name)) continue;
            if (state.listed >= 0) {
                PageResult& alias = results.pages[std::size_t(state.listed)];
                alias.nameMatches = true;
            } else {
                PageResult late;
                late.name = helpFile.entryName(state.entry);
                late.nameMatches = true;
                late.hitCount = state.hits;
                list(std::move(late), state);
            }
            continue;
        }
        ChunkState& state = chunks[chunk];
        state.entry = e;
        if (helpFile.readPageChunk(chunk, &page) < 0) {
            state.damaged = true;
            ++results.pagesUnread;
            continue;
        }
        namesTaken.insert(std::move(key));
        PageResult result;
        result.name = name;
        result.nameMatches = textContains(search, name);
        bool stopped = false;
        scanPage(
            std::string_view(page.data(), page.size()), search,
            [&](const PageHit& hit) {
                ++result.hitCount;
                if (hitKeeping.room(result)) {
                    result.hits.push_back({hit.line, hit.range, contextOf(hit.lineBytes, hit.range)});
                    hitKeeping.kept(result);
                }
                return true;
            },
            &scratch, [&] { return !(stopped = !progress(result.hitCount)); });
        ++results.pagesScanned;
        results.hitCount += result.hitCount;
        state.hits = result.hitCount;
        if (result.hitCount > 0 || result.nameMatches) {
            ++results.pagesFound;
            list(std::move(result), state);
        }
        if (stopped || !progress(0)) {
            results.cancelled = stopped || results.pagesScanned < results.pagesInFile;
            break;
        }
    }
    std::stable_partition(results.pages.begin(), results.pages.end(),
                          [](const PageResult& p) { return p.nameMatches; });
    return results;
}

namespace {

// A page's name as the results list shows it: a name of thousands of bytes
// would fill screens, so the list cuts it (the link still opens the page).
constexpr std::size_t NAME_SHOWN_BYTES = 200;

std::string shownName(const std::string& name) {
    if (name.size() <= NAME_SHOWN_BYTES) return name;
    return name.substr(0, NAME_SHOWN_BYTES) + "...";
}

}  // namespace

std::string resultsPageText(const SearchResults& results) {
    std::string out = results.search.regex ? "Search for the regular expression \"" : "Search for \"";
    appendShownAs(out, results.search.typed);
    const std::int64_t found = std::max<std::int64_t>(results.pagesFound, std::int64_t(results.pages.size()));
    out += "\": " + plural(results.hitCount, "hit", "hits") + " in " + plural(found, "page", "pages") + "\r\n";
    if (results.cancelled)
        out += "Stopped after " + std::to_string(results.pagesScanned) + " of " +
               plural(results.pagesInFile, "page", "pages") + "\r\n";
    if (results.pagesUnread > 0) out += plural(results.pagesUnread, "page", "pages") + " could not be read\r\n";
    std::int64_t listed = 0;
    std::int64_t pagesListed = 0;
    for (std::size_t p = 0; p < results.pages.size(); ++p) {
        // The page stays within the byte budget of a results page, which
        // is far inside the caps of any page.
        if (out.size() >= RESULTS_PAGE_BYTES) break;
        const PageResult& page = results.pages[p];
        out += "\r\n";
        appendLink(out, "p" + std::to_string(p), shownName(page.name));
        out += "  (" + plural(page.hitCount, "hit", "hits") + ")\r\n";
        ++pagesListed;
        std::int64_t listedHere = 0;
        for (std::size_t h = 0; h < page.hits.size(); ++h) {
            if (listed == 2 * HIT_LINES_LISTED) break;
            const SearchHit& hit = page.hits[h];
            out += "   ";
            appendLink(out, "h" + std::to_string(p) + "." + std::to_string(h),
                       std::to_string(hit.line + 1) + ": " + hit.context);
            out += "\r\n";
            ++listed;
            ++listedHere;
        }
        if (listedHere > 0 && page.hitCount > listedHere)
            out += "   and " + plural(page.hitCount - listedHere, "more hit", "more hits") + "\r\n";
    }
    if (found > pagesListed)
        out += "\r\n" + plural(found - pagesListed, "more page is", "more pages are") + " not listed.\r\n";
    const std::int64_t notListed = results.hitCount - listed;
    if (notListed > 0) out += "\r\n" + plural(notListed, "more hit is", "more hits are") + " not listed.\r\n";
    return out;
}

PageRef keepSearchResults(SearchResults results) {
    KeptResults entry;
    entry.name = RESULTS_NAME_PREFIX + std::to_string(++resultsSerial);
    entry.text = resultsPageText(results);
    entry.results = std::move(results);
    entry.bytes = costOf(entry);
    PageRef page{PageKind::SearchResults, entry.name};
    kept.push_back(std::move(entry));
    std::size_t total = 0;
    for (const KeptResults& k : kept) total += k.bytes;
    while (kept.size() > 1 && (kept.size() > RESULTS_KEPT || total > KEPT_RESULTS_BYTES)) {
        total -= kept.front().bytes;
        kept.pop_front();
    }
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
