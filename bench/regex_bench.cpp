// Regular expressions beside plain text on real text: the whole-manual
// search over the machine's info manuals as a help file (DRAVIK_REAL_MANUAL,
// made by run.sh: one page a node) and the find bar's step over one page of
// the manuals' text repeated to 50 MB (DRAVIK_REAL_PAGE), from the top with
// nothing found, so that the whole page is read.  Each case runs as plain
// text and as an expression, or as an expression only where plain text
// has no equivalent; the pairs run one after the other.  Last, the worst
// cases: every match of a pattern in one line of 1 MiB of "a", as the
// highlight of that line asks for them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helpfile/help_file.h"
#include "pages/text_document.h"
#include "pages/text_search.h"
#include "view/help_view.h"
#include "view/manual_search.h"
#include "view/page_search.h"

namespace {

struct Case {
    const char* label;
    const char* typed;
    bool regex;
};

// Found often, found nowhere, and expressions of the kinds people type.
constexpr Case MANUAL_CASES[] = {
    {"plain:buffer", "buffer", false},
    {"regex:buffer", "buffer", true},
    {"plain:zebrafish", "zebrafish", false},
    {"regex:zebrafish", "zebrafish", true},
    {"regex:buf+er|window", "buf+er|window", true},
    {"regex:\\bfile[a-z]* name", "\\bfile[a-z]* name", true},
    {"regex:^ *-", "^ *-", true},
    {"regex:[0-9]+\\.[0-9]+", "[0-9]+\\.[0-9]+", true},
    {"regex:(a*)*b", "(a*)*b", true},
};

constexpr Case PAGE_CASES[] = {
    {"plain:zebrafish", "zebrafish", false},
    {"regex:zebrafish", "zebrafish", true},
    {"regex:zebra[a-z]+", "zebra[a-z]+", true},
    {"regex:\\bzebra", "\\bzebra", true},
    {"regex:(x*)*zebra", "(x*)*zebra", true},
};

const char* environmentPath(const char* name) {
    const char* path = std::getenv(name);
    return path != nullptr && *path != 0 ? path : nullptr;
}

void manualSearch(benchmark::State& state, const Case& c) {
    const char* path = environmentPath("DRAVIK_REAL_MANUAL");
    HelpFile helpFile;
    if (path == nullptr || !helpFile.open(path)) {
        state.SkipWithError("DRAVIK_REAL_MANUAL names no help file (see bench/run.sh)");
        return;
    }
    const SearchText search = makeSearchText(c.typed, c.regex);
    std::int64_t hits = 0;
    for (auto _ : state) {
        const SearchResults results = searchManual(helpFile, search, nullptr);
        hits = results.hitCount;
        benchmark::DoNotOptimize(results.pages.data());
    }
    state.counters["hits"] = double(hits);
}

const HelpView* realPage() {
    static HelpView* view = [] () -> HelpView* {
        const char* path = environmentPath("DRAVIK_REAL_PAGE");
        if (path == nullptr) return nullptr;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty()) return nullptr;
        static HelpView v;
        allocateDocument(&v.document, std::int32_t(text.size()));
        std::copy(text.begin(), text.end(), v.document.text.get());
        splitLines(&v.document);
        buildLinkTables(&v.document);
        return &v;
    }();
    return view;
}

void pageStep(benchmark::State& state, const Case& c) {
    const HelpView* view = realPage();
    if (view == nullptr) {
        state.SkipWithError("DRAVIK_REAL_PAGE names no text (see bench/run.sh)");
        return;
    }
    const SearchText search = makeSearchText(c.typed, c.regex);
    PageMatch match;
    for (auto _ : state) {
        match = findMatchForward(*view, search, 0, 0);
        benchmark::DoNotOptimize(match);
    }
    state.counters["found"] = match.found;
    state.counters["MB"] = double(view->document.textLength) / 1e6;
}

constexpr Case LONG_LINE_CASES[] = {
    {"plain:b", "b", false},           // nothing found: one pass
    {"regex:(a*)*b", "(a*)*b", true},  // exponential for a backtracking engine
    {"regex:a+", "a+", true},          // one match, found a window at a time
    {"regex:x*", "x*", true},          // an empty match at every byte, each passed over
    {"regex:a", "a", true},            // a match at every byte
    {"regex:a(.*b)?", "a(.*b)?", true},  // the same, each looking to the end of its window
};

void longLine(benchmark::State& state, const Case& c) {
    static const std::string line(1 << 20, 'a');
    const SearchText search = makeSearchText(c.typed, c.regex);
    std::vector<ColumnRange> matches;
    std::string scratch;
    for (auto _ : state) {
        lineMatches(search, line, &matches, &scratch);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = double(matches.size());
}

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : MANUAL_CASES)
        benchmark::RegisterBenchmark((std::string("ManualSearch/") + c.label).c_str(),
                                     [c](benchmark::State& s) { manualSearch(s, c); })
            ->Unit(benchmark::kMillisecond);
    for (const Case& c : PAGE_CASES)
        benchmark::RegisterBenchmark((std::string("FindBarStep50MB/") + c.label).c_str(),
                                     [c](benchmark::State& s) { pageStep(s, c); })
            ->Unit(benchmark::kMillisecond);
    for (const Case& c : LONG_LINE_CASES)
        benchmark::RegisterBenchmark((std::string("LongLine1MiB/") + c.label).c_str(),
                                     [c](benchmark::State& s) { longLine(s, c); })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
