// The searches: the whole manual (10,000 pages, 50 MB, plain and gzip)
// beside grep -c -i and zgrep -c -i over the same text exported to one
// file; the topic finder's refilter per keystroke over 100,000 names, alone
// and with a title each and an anchor for every tenth, and the reading of
// every page's title and anchors when it first opens; the find bar's
// incremental step on a 50 MB page.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/topic_finder.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "helpfile/topic_outline.h"
#include "pages/raw_candidates.h"
#include "pages/text_document.h"
#include "pages/text_search.h"
#include "view/help_view.h"
#include "view/manual_search.h"
#include "view/find_bar.h"
#include "view/page_search.h"

extern char** environ;

namespace {

constexpr int PAGE_COUNT = 10000;
constexpr std::size_t PAGE_BYTES = 5000;  // 50 MB in all
constexpr int RARE_EVERY = 33;            // pages holding the rare word: about 300
const char* const RARE_WORD = "quixotic";
const char* const ABSENT_WORD = "zebrafish";

const char* const WORDS[] = {"the",    "value", "of",        "an",     "expression", "is",   "computed",
                             "before", "call",  "Zandrelic", "module", "returns",    "list", "string",
                             "index",  "loop",  "when",      "record", "field",      "type"};

// A line of page markup: words, a link now and then, a colour pair.
std::string pageLine(unsigned& seed, int page, int line) {
    std::string out;
    while (out.size() < 64) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = seed >> 16;
        if (r % 11 == 0)
            out += "\x10Topic" + std::to_string((page * 7 + line) % PAGE_COUNT) + "\x02" + WORDS[r % 20] + "\x17 ";
        else if (r % 17 == 0)
            out += std::string("\x1b\x8c") + WORDS[r % 20] + "\x1b\x80 ";
        else
            out += std::string(WORDS[r % 20]) + " ";
    }
    return out;
}

// The generated manual's pages, made once: every line ends in CR LF.
const std::vector<std::string>& generatedPages() {
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> made;
        unsigned seed = 1;
        for (int p = 0; p < PAGE_COUNT; ++p) {
            std::string page;
            for (int line = 0; page.size() < PAGE_BYTES; ++line) {
                std::string l = pageLine(seed, p, line);
                if (p % RARE_EVERY == 0 && line == 40) l += RARE_WORD;
                page += l + "\r\n";
            }
            made.push_back(std::move(page));
        }
        return made;
    }();
    return pages;
}

struct Files {
    std::string plain, compressed, text, textGz;
    Files() {
        const std::string stem = "/tmp/dravik-search-bench-" + std::to_string(getpid());
        plain = stem + ".dat";
        compressed = stem + ".daz";
        text = stem + ".txt";
        textGz = text + ".gz";
        HelpFileImage image;
        std::ofstream exported(text, std::ios::binary);
        std::string shown;
        for (int p = 0; p < PAGE_COUNT; ++p) {
            image.pages.push_back(generatedPages()[std::size_t(p)]);
            image.entries.push_back({"Topic" + std::to_string(p), p});
            const std::string& page = image.pages.back();
            for (std::size_t start = 0; start < page.size();) {
                const std::size_t end = page.find("\r\n", start);
                shownCharacters(std::string_view(page).substr(start, end - start), false, &shown);
                exported << shown << "\n";
                start = end + 2;
            }
        }
        exported.close();
        writeHelpFile(plain, image, false);
        writeHelpFile(compressed, image, true);
        // Without the compressed text the zgrep rows measure nothing: say so.
        if (std::system(("gzip -6 -c " + text + " > " + textGz).c_str()) != 0)
            std::fprintf(stderr, "search_bench: gzip did not write %s\n", textGz.c_str());
    }
    ~Files() {
        for (const std::string* f : {&plain, &compressed, &text, &textGz}) std::remove(f->c_str());
    }
};

const Files& files() {
    static Files f;
    return f;
}

// The whole-manual search of the help file at `path`, the file kept open
// as the viewer has it.
void searchManualBench(benchmark::State& state, const std::string& path, const char* word) {
    HelpFile helpFile;
    if (!helpFile.open(path)) {
        state.SkipWithError("cannot open the help file");
        return;
    }
    std::int64_t hits = 0;
    for (auto _ : state) {
        const SearchResults results = searchManual(helpFile, makeSearchText(word), nullptr);
        hits = results.hitCount;
        benchmark::DoNotOptimize(results.pages.data());
    }
    state.counters["hits"] = double(hits);
}

void searchManualBench(benchmark::State& state, bool gzip, const char* word) {
    searchManualBench(state, gzip ? files().compressed : files().plain, word);
}

// One run of a program, as the user would start it from the shell.
void runProgram(benchmark::State& state, std::vector<std::string> argv) {
    files();
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Not /dev/null: grep takes output there as -q and stops at the first
    // match, which would not be the count asked for.
    const std::string out = "/tmp/dravik-search-bench-" + std::to_string(getpid()) + ".out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(out.c_str());
}

void BM_SearchPlainHits(benchmark::State& s) { searchManualBench(s, false, RARE_WORD); }
void BM_SearchPlainNone(benchmark::State& s) { searchManualBench(s, false, ABSENT_WORD); }
void BM_SearchGzipHits(benchmark::State& s) { searchManualBench(s, true, RARE_WORD); }
void BM_SearchGzipNone(benchmark::State& s) { searchManualBench(s, true, ABSENT_WORD); }
void BM_GrepHits(benchmark::State& s) { runProgram(s, {"grep", "-c", "-i", RARE_WORD, files().text}); }
void BM_GrepNone(benchmark::State& s) { runProgram(s, {"grep", "-c", "-i", ABSENT_WORD, files().text}); }
void BM_ZgrepHits(benchmark::State& s) { runProgram(s, {"zgrep", "-c", "-i", RARE_WORD, files().textGz}); }
void BM_ZgrepNone(benchmark::State& s) { runProgram(s, {"zgrep", "-c", "-i", ABSENT_WORD, files().textGz}); }

// The raw look alone over the generated pages in memory, for a text none
// of them holds, at each width it can go (0 the widest the processor has,
// 1 sixteen bytes, 2 a byte at a time): what the plain no-hit search costs
// beyond reading the pages.
void BM_RawLook(benchmark::State& state) {
    const SearchText search = makeSearchText(ABSENT_WORD);
    const auto width = RawLookWidth(state.range(0));
    std::int64_t lines = 0;
    for (auto _ : state) {
        for (const std::string& page : generatedPages())
            forEachCandidateLine(
                page, search,
                [&](std::size_t lineStart, std::int32_t) {
                    ++lines;
                    return std::min(page.find_first_of("\r\n", lineStart), page.size());
                },
                [](std::size_t) { return true; }, width);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(PAGE_COUNT * PAGE_BYTES));
}
BENCHMARK(BM_RawLook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The side-by-side pairs run one after the other.
BENCHMARK(BM_SearchPlainHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPlainNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchGzipHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZgrepHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchGzipNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZgrepNone)->Unit(benchmark::kMillisecond);

// The same on real text: the machine's info manuals, one page a node
// (DRAVIK_REAL_MANUAL, made by run.sh), stored plain and gzip at the
// default level, beside grep and zgrep on the text they show, exported to
// one file and its gzip -6 form.  "lexicographic" stands on a few nodes.
const char* const REAL_RARE_WORD = "lexicographic";

struct RealFiles {
    std::string plain, compressed, text, textGz;
    bool made = false;
    RealFiles() {
        const char* manual = std::getenv("DRAVIK_REAL_MANUAL");
        HelpFileImage image;
        if (manual == nullptr || *manual == 0 || !readHelpFileImage(manual, &image, nullptr)) return;
        const std::string stem = "/tmp/dravik-search-bench-real-" + std::to_string(getpid());
        plain = manual;
        compressed = stem + ".daz";
        text = stem + ".txt";
        textGz = text + ".gz";
        std::ofstream exported(text, std::ios::binary);
        std::string shown;
        for (const std::string& page : image.pages) {
            std::size_t start = 0;
            while (start <= page.size()) {
                std::size_t end = page.find_first_of("\r\n", start);
                if (end == std::string::npos) end = page.size();
                shownCharacters(std::string_view(page).substr(start, end - start), false, &shown);
                exported << shown << "\n";
                start = end + (page.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            }
        }
        exported.close();
        made = writeHelpFile(compressed, image, true) == 1 &&
               std::system(("gzip -6 -c " + text + " > " + textGz).c_str()) == 0;
    }
    ~RealFiles() {
        for (const std::string* f : {&compressed, &text, &textGz})
            if (!f->empty()) std::remove(f->c_str());
    }
};

const RealFiles& realFiles() {
    static RealFiles f;
    return f;
}

void realSearchBench(benchmark::State& state, bool gzip, const char* word) {
    if (!realFiles().made) {
        state.SkipWithError("DRAVIK_REAL_MANUAL names no help file (see bench/run.sh)");
        return;
    }
    searchManualBench(state, gzip ? realFiles().compressed : realFiles().plain, word);
}

void realGrep(benchmark::State& state, bool gzip, const char* word) {
    if (!realFiles().made) {
        state.SkipWithError("DRAVIK_REAL_MANUAL names no help file (see bench/run.sh)");
        return;
    }
    runProgram(state, {gzip ? "zgrep" : "grep", "-c", "-i", word, gzip ? realFiles().textGz : realFiles().text});
}

void BM_RealSearchPlainHits(benchmark::State& s) { realSearchBench(s, false, REAL_RARE_WORD); }
void BM_RealGrepHits(benchmark::State& s) { realGrep(s, false, REAL_RARE_WORD); }
void BM_RealSearchPlainNone(benchmark::State& s) { realSearchBench(s, false, ABSENT_WORD); }
void BM_RealGrepNone(benchmark::State& s) { realGrep(s, false, ABSENT_WORD); }
void BM_RealSearchGzipHits(benchmark::State& s) { realSearchBench(s, true, REAL_RARE_WORD); }
void BM_RealZgrepHits(benchmark::State& s) { realGrep(s, true, REAL_RARE_WORD); }
void BM_RealSearchGzipNone(benchmark::State& s) { realSearchBench(s, true, ABSENT_WORD); }
void BM_RealZgrepNone(benchmark::State& s) { realGrep(s, true, ABSENT_WORD); }

BENCHMARK(BM_RealSearchPlainHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealGrepHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealSearchPlainNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealGrepNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealSearchGzipHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealZgrepHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealSearchGzipNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealZgrepNone)->Unit(benchmark::kMillisecond);

// 100,000 names; each keystroke of "section" refilters all of them.
const TopicNames& manyNames() {
    static const TopicNames names = [] {
        TopicNames n;
        const char* const kinds[] = {"Section", "Statement", "Function", "Type", "Operator", "Module", "Error"};
        for (int i = 0; i < 100000; ++i)
            addTopicName(&n, std::string(kinds[i % 7]) + " " + WORDS[(i / 7) % 20] + " " + std::to_string(i));
        return n;
    }();
    return names;
}

// The rows a finder on an 80 x 50 screen shows.
constexpr std::size_t FINDER_ROWS = 39;

// One key as the dialog takes it: every match ranked, and the rows of the
// first screen written (allRows: every row, as rankTopicNames lists).
std::size_t finderKey(const TopicNames& names, std::string_view typed, TopicCandidates& candidates,
                      std::vector<std::string_view>& out, std::vector<std::string_view>* titles, bool allRows) {
    out.clear();
    if (titles != nullptr) titles->clear();
    const std::size_t count = rankTopicRows(names, typed, candidates);
    writeTopicRows(names, candidates, allRows ? count : FINDER_ROWS, out, titles);
    return count;
}

// One keystroke of "section" (the first state.range(0) letters), ranked
// as the dialog ranks it: after the keys before it, which are typed again
// untimed before each timed one, the same candidates (and their room)
// carried from key to key.
void finderKeystroke(benchmark::State& state, const TopicNames& names, bool withTitles, bool allRows = false) {
    const std::string typed = std::string("section").substr(0, std::size_t(state.range(0)));
    std::vector<std::string_view> out, titles;
    std::vector<std::string_view>* titlesOut = withTitles ? &titles : nullptr;
    TopicCandidates candidates;
    std::size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t k = 0; k < typed.size(); ++k)
            finderKey(names, typed.substr(0, k), candidates, out, titlesOut, allRows);
        state.ResumeTiming();
        count = finderKey(names, typed, candidates, out, titlesOut, allRows);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = double(count);
}

void BM_FinderKeystroke(benchmark::State& state) { finderKeystroke(state, manyNames(), false); }
BENCHMARK(BM_FinderKeystroke)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// The same names, each with a title of words, and an anchor on every tenth.
const TopicNames& manyTopics() {
    static const TopicNames topics = [] {
        const TopicNames& plain = manyNames();
        std::vector<TopicOutline> outlines(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            outlines[i].name = plain.name(i);
            outlines[i].title = std::string("The ") + WORDS[i % 20] + " of " + WORDS[(i / 20) % 20] + " and " +
                                WORDS[(i / 400) % 20] + " " + std::to_string(i);
            if (i % 10 == 0) outlines[i].anchors = {std::string(WORDS[(i / 10) % 20]) + "-" + std::to_string(i)};
        }
        return makeTopicNames(outlines);
    }();
    return topics;
}

void BM_FinderKeystrokeWithTitles(benchmark::State& state) { finderKeystroke(state, manyTopics(), true); }
BENCHMARK(BM_FinderKeystrokeWithTitles)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// Backspace after "section" typed: "sectio" is ranked from nothing, its
// names by letters in order too.
void BM_FinderBackspace(benchmark::State& state) {
    const TopicNames& names = manyTopics();
    std::vector<std::string_view> out, titles;
    TopicCandidates candidates;
    std::size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string typed = "section";
        for (std::size_t k = 0; k <= typed.size(); ++k)
            finderKey(names, typed.substr(0, k), candidates, out, &titles, false);
        state.ResumeTiming();
        count = finderKey(names, "sectio", candidates, out, &titles, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = double(count);
}
BENCHMARK(BM_FinderBackspace)->Unit(benchmark::kMillisecond);

// The same, every row written: what rankTopicNames costs.
void BM_FinderKeystrokeAllRows(benchmark::State& state) { finderKeystroke(state, manyTopics(), true, true); }
BENCHMARK(BM_FinderKeystrokeAllRows)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// What the finder's first opening on a help file reads: every page's title
// and anchors.
void finderOutlines(benchmark::State& state, bool gzip) {
    HelpFile helpFile;
    if (!helpFile.open(gzip ? files().compressed : files().plain)) {
        state.SkipWithError("cannot open the help file");
        return;
    }
    std::size_t names = 0;
    for (auto _ : state) {
        const std::vector<TopicOutline> outlines = readTopicOutlines(helpFile);
        names = outlines.size();
        benchmark::DoNotOptimize(outlines.data());
    }
    state.counters["names"] = double(names);
}
void BM_FinderOutlinesPlain(benchmark::State& s) { finderOutlines(s, false); }
void BM_FinderOutlinesGzip(benchmark::State& s) { finderOutlines(s, true); }
BENCHMARK(BM_FinderOutlinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderOutlinesGzip)->Unit(benchmark::kMillisecond);

// The find bar's step on one 50 MB page: a text found near the end of the
// page and one found nowhere (the whole page is read), from the top.
HelpView& viewOf(const std::string& text) {
    static HelpView view;
    allocateDocument(&view.document, std::int32_t(text.size()));
    std::copy(text.begin(), text.end(), view.document.text.get());
    splitLines(&view.document);
    buildLinkTables(&view.document);
    view.width = 78;
    view.height = 48;
    return view;
}

HelpView& bigPageView() {
    static HelpView& view = []() -> HelpView& {
        std::string text;
        unsigned seed = 7;
        for (int line = 0; text.size() < 50'000'000; ++line) text += pageLine(seed, 1, line) + "\r\n";
        text += "the last line holds quixotic\r\n";
        return viewOf(text);
    }();
    return view;
}

// The idle work the view does after a page is loaded: with `afterLoadPause`
// all of it is done (the page's summary made, as when the user takes a
// moment before pressing '/' and typing), without it none (the keys come
// at once).  Untimed.
void settle(HelpView& view, bool afterLoadPause) {
    if (!afterLoadPause) {
        view.document.summary.clear();
        return;
    }
    while (helpViewIdle(&view)) {
    }
}

void incrementalStep(benchmark::State& state, const char* word, bool afterLoadPause = false) {
    HelpView& view = bigPageView();
    settle(view, afterLoadPause);
    const SearchText search = makeSearchText(word);
    PageMatch match;
    for (auto _ : state) {
        match = findMatchForward(view, search, 0, 0);
        benchmark::DoNotOptimize(match);
    }
    state.counters["found"] = match.found;
}

// The find bar on the 50 MB page, the text typed a key at a time from the
// top as the user types it, then Esc: the time per key is the figure.
void findBarTyping(benchmark::State& state, const char* word) {
    HelpView& view = bigPageView();
    settle(view, false);
    const std::string typed = word;
    for (auto _ : state) {
        FindBar bar;
        openFindBar(bar, &view, 80, 50);
        for (const char c : typed) findBarKey(bar, std::string(1, c));
        findBarKey(bar, "\x1b");
    }
    state.counters["per key"] = benchmark::Counter(double(typed.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}
void BM_FindBarTypingFoundAtEnd(benchmark::State& s) { findBarTyping(s, RARE_WORD); }
void BM_FindBarTypingNotFound(benchmark::State& s) { findBarTyping(s, ABSENT_WORD); }
BENCHMARK(BM_FindBarTypingFoundAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarTypingNotFound)->Unit(benchmark::kMillisecond);

// The page DRAVIK_REAL_PAGE names (run.sh makes it: the machine's info
// manuals repeated to 50 MB), in a view of its own; null without it.
HelpView* realPageView() {
    static HelpView* view = []() -> HelpView* {
        static HelpView real;
        const char* path = std::getenv("DRAVIK_REAL_PAGE");
        if (path == nullptr || *path == 0 || !loadTextFile(&real.document, path)) return nullptr;
        splitLines(&real.document);
        buildLinkTables(&real.document);
        real.width = 78;
        real.height = 48;
        return &real;
    }();
    return view;
}

// Key k alone (state.range(0)) of `word` typed into the find bar from the
// top, the keys before it typed untimed: the cost of each key, the largest
// being the figure the find bar is held to.  With `pauses`, the bar's idle
// work is done after each key before the next, untimed, as when a key
// comes after the list is made (the first pause makes the page's summary
// too: about 0.4 s of idle for this page).  With
// `afterLoadPause`, the view's idle work after the page is loaded is done
// before the bar opens (see settle); without it, none is.
void findBarKeyAlone(benchmark::State& state, HelpView* view, const char* word, bool pauses = false,
                     bool afterLoadPause = false) {
    const std::string typed = word;
    const auto k = std::size_t(state.range(0));
    if (view == nullptr || k < 1 || k > typed.size()) {
        state.SkipWithError("no such page or key (DRAVIK_REAL_PAGE, see bench/run.sh)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        settle(*view, afterLoadPause);
        auto bar = std::make_unique<FindBar>();
        openFindBar(*bar, view, 80, 50);
        for (std::size_t i = 0; i + 1 < k; ++i) {
            findBarKey(*bar, std::string(1, typed[i]));
            while (pauses && findBarIdle(*bar)) {
            }
        }
        state.ResumeTiming();
        findBarKey(*bar, std::string(1, typed[k - 1]));
        state.PauseTiming();
        findBarKey(*bar, "\x1b");
        bar.reset();
        state.ResumeTiming();
    }
}
void BM_FindBarKeyFoundAtEnd(benchmark::State& s) { findBarKeyAlone(s, &bigPageView(), RARE_WORD); }
void BM_FindBarKeyNotFound(benchmark::State& s) { findBarKeyAlone(s, &bigPageView(), ABSENT_WORD); }
void BM_FindBarKeyRealFound(benchmark::State& s) { findBarKeyAlone(s, realPageView(), REAL_RARE_WORD); }
void BM_FindBarKeyRealNotFound(benchmark::State& s) { findBarKeyAlone(s, realPageView(), ABSENT_WORD); }
void BM_FindBarKeyPausedFoundAtEnd(benchmark::State& s) { findBarKeyAlone(s, &bigPageView(), RARE_WORD, true); }
void BM_FindBarKeyPausedNotFound(benchmark::State& s) { findBarKeyAlone(s, &bigPageView(), ABSENT_WORD, true); }
void BM_FindBarKeyPausedRealFound(benchmark::State& s) { findBarKeyAlone(s, realPageView(), REAL_RARE_WORD, true); }
void BM_FindBarKeyPausedRealNotFound(benchmark::State& s) { findBarKeyAlone(s, realPageView(), ABSENT_WORD, true); }
BENCHMARK(BM_FindBarKeyPausedFoundAtEnd)->DenseRange(1, 8)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyPausedNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyPausedRealFound)->DenseRange(1, 13)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyPausedRealNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);
// A pause after the page is loaded, then the keys back to back.
void BM_FindBarKeyAfterLoadPauseFoundAtEnd(benchmark::State& s) {
    findBarKeyAlone(s, &bigPageView(), RARE_WORD, false, true);
}
void BM_FindBarKeyAfterLoadPauseNotFound(benchmark::State& s) {
    findBarKeyAlone(s, &bigPageView(), ABSENT_WORD, false, true);
}
void BM_FindBarKeyAfterLoadPauseRealFound(benchmark::State& s) {
    findBarKeyAlone(s, realPageView(), REAL_RARE_WORD, false, true);
}
void BM_FindBarKeyAfterLoadPauseRealNotFound(benchmark::State& s) {
    findBarKeyAlone(s, realPageView(), ABSENT_WORD, false, true);
}
BENCHMARK(BM_FindBarKeyAfterLoadPauseFoundAtEnd)->DenseRange(1, 8)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyAfterLoadPauseNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyAfterLoadPauseRealFound)->DenseRange(1, 13)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyAfterLoadPauseRealNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyFoundAtEnd)->DenseRange(1, 8)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyRealFound)->DenseRange(1, 13)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarKeyRealNotFound)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PageStepFoundAtEnd(benchmark::State& s) { incrementalStep(s, RARE_WORD); }
void BM_PageStepNotFound(benchmark::State& s) { incrementalStep(s, ABSENT_WORD); }
BENCHMARK(BM_PageStepFoundAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepNotFound)->Unit(benchmark::kMillisecond);
void BM_PageStepAfterLoadPauseFoundAtEnd(benchmark::State& s) { incrementalStep(s, RARE_WORD, true); }
void BM_PageStepAfterLoadPauseNotFound(benchmark::State& s) { incrementalStep(s, ABSENT_WORD, true); }
BENCHMARK(BM_PageStepAfterLoadPauseFoundAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepAfterLoadPauseNotFound)->Unit(benchmark::kMillisecond);

// The view's idle work after the 50 MB page is loaded: its summary, made
// whole; "bytes" is what it keeps.
void BM_PageSummaryMade(benchmark::State& state) {
    HelpView& view = bigPageView();
    for (auto _ : state) {
        state.PauseTiming();
        view.document.summary.clear();
        state.ResumeTiming();
        while (helpViewIdle(&view)) {
        }
    }
    state.counters["bytes"] = double(view.document.summary.bytes());
}
BENCHMARK(BM_PageSummaryMade)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
