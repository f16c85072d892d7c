// Loading a 1 MB page with many links: reading it, splitting it into lines
// and building the link tables, as every page load does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "helpfile/page_limits.h"
#include "pages/text_document.h"

namespace {

// About 1 MB of lines like those of the manual: words, a colour pair, two
// links and an anchor every few lines, CR LF line ends.
std::string bigPage() {
    std::string page;
    for (int line = 0; page.size() < 1024 * 1024; ++line) {
        page += "Some words of line " + std::to_string(line) +
                " with \x1b\x8e"
                "colour\x1b\x87 and \x10Topic" +
                std::to_string(line) + "\x02a link\x17 then \x10#anchor\x02another\x17 more text.\t(tab)";
        if (line % 4 == 0)
            page +=
                "\x10\x1d"
                "Anchor" +
                std::to_string(line) + "\x17";
        page += "\r\n";
    }
    return page;
}

struct PageFile {
    std::string path = "/tmp/dravik-bench-page-" + std::to_string(getpid()) + ".txt";
    std::size_t size = 0;
    PageFile() {
        std::string page = bigPage();
        size = page.size();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(page.data(), 1, page.size(), f);
        std::fclose(f);
    }
    ~PageFile() { std::remove(path.c_str()); }
};

const PageFile& pageFile() {
    static PageFile f;
    return f;
}

void BM_LoadSplitLink(benchmark::State& state) {
    TextDocument document;
    for (auto _ : state) {
        loadTextFile(&document, pageFile().path);
        splitLines(&document);
        buildLinkTables(&document);
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pageFile().size));
    freeDocument(&document);
}

// The two scans alone, on a page already in memory.
void BM_SplitLink(benchmark::State& state) {
    std::string page = bigPage();
    TextDocument document;
    for (auto _ : state) {
        allocateDocument(&document, std::int32_t(page.size()));
        std::copy(page.begin(), page.end(), document.text.get());
        splitLines(&document);
        buildLinkTables(&document);
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(page.size()));
    freeDocument(&document);
}

void BM_SplitOnly(benchmark::State& state) {
    std::string page = bigPage();
    TextDocument document;
    allocateDocument(&document, std::int32_t(page.size()));
    std::copy(page.begin(), page.end(), document.text.get());
    for (auto _ : state) {
        document.lines.clear();
        splitLines(&document);
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(page.size()));
}

// The same on a page of real text: the file DRAVIK_REAL_PAGE names (run.sh
// makes it, the info manuals of the machine repeated to 50 MB).
void BM_LoadSplitLinkRealText(benchmark::State& state) {
    const char* path = std::getenv("DRAVIK_REAL_PAGE");
    if (path == nullptr || *path == 0) {
        state.SkipWithError("DRAVIK_REAL_PAGE names no page");
        return;
    }
    TextDocument document;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        loadTextFile(&document, path);
        splitLines(&document);
        buildLinkTables(&document);
        bytes += document.textLength;
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetBytesProcessed(bytes);
    state.counters["lines"] = double(document.lineCount);
    freeDocument(&document);
}

// Reads the page DRAVIK_REAL_PAGE names into `document` once, outside the
// timing; without it the benchmark is marked skipped.
bool loadRealPage(benchmark::State& state, TextDocument& document) {
    const char* path = std::getenv("DRAVIK_REAL_PAGE");
    if (path != nullptr && *path != 0 && loadTextFile(&document, path)) return true;
    state.SkipWithError("DRAVIK_REAL_PAGE names no page");
    return false;
}

// The passes alone on that page, read once: the line split with the link
// tables, and the check of the page caps that the reader makes first.
void BM_SplitLinkRealText(benchmark::State& state) {
    TextDocument document;
    if (!loadRealPage(state, document)) return;
    for (auto _ : state) {
        splitLines(&document);
        buildLinkTables(&document);
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * document.textLength);
}

// What a load with an early first screen does before the screen is drawn:
// the lines of an 80 x 50 screen's view (48), then, after it, the rest.
void BM_FirstLinesRealText(benchmark::State& state) {
    TextDocument document;
    if (!loadRealPage(state, document)) return;
    for (auto _ : state) {
        splitFirstLines(&document, 48);
        benchmark::DoNotOptimize(document.lines.size());
    }
}

void BM_PageLimitsRealText(benchmark::State& state) {
    TextDocument document;
    if (!loadRealPage(state, document)) return;
    const std::string_view page(document.text.get(), std::size_t(document.textLength));
    for (auto _ : state) benchmark::DoNotOptimize(pageWithinLimits(page));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * document.textLength);
}

BENCHMARK(BM_LoadSplitLink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitLinkRealText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLinesRealText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageLimitsRealText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSplitLinkRealText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
