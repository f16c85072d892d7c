// Opening a 10,000-page help file and looking up its last page, plain and
// gzip-compressed, through the reader the viewer uses.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "helpfile/gz_stream.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"

namespace {

// Also the modulus for generated links and scattered names, so each of them falls on a page that
// exists.
constexpr int PAGE_COUNT = 10000;

// Pages of about 2 KB of markup-bearing text, so that the compressed file
// has a realistic ratio.
HelpFileImage manual() {
    HelpFileImage image;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        std::string name = "Topic" + std::to_string(p);
        std::string page;
        for (int line = 0; page.size() < 2000; ++line)
            page += "Line " + std::to_string(line) + " of " + name + ", see \x10Topic" +
                    std::to_string((p * 31 + line) % PAGE_COUNT) + "\x02the next topic\x17.\r\n";
        image.pages.push_back(std::move(page));
        // One page and one entry are added per round, so p is the page's index in image.pages. The
        // name is moved last because the page text above still needed it.
        image.entries.push_back({std::move(name), p});
    }
    return image;
}

// Owns the two files on disk: the constructor writes the same image plain and compressed, the
// destructor removes both. The process id in the name keeps two runs at the same time apart.
struct Files {
    std::string plain, compressed;
    Files() {
        std::string stem = "/tmp/dravik-bench-" + std::to_string(getpid());
        plain = stem + ".dat";
        compressed = stem + ".daz";
        HelpFileImage image = manual();
        writeHelpFile(plain, image, false);
        writeHelpFile(compressed, image, true);
    }
    ~Files() {
        std::remove(plain.c_str());
        std::remove(compressed.c_str());
    }
};

// Built on the first call, so a run whose filter picks none of the benchmarks using it does not
// pay for it. The files go when statics are destroyed at normal exit.
const Files& files() {
    static Files f;
    return f;
}

// Open and close are inside the timed loop, so each round pays for opening the file as well as for
// the lookup and the read.
void openAndFindLast(benchmark::State& state, const std::string& path) {
    HelpFile helpFile;
    const std::string last = "topic" + std::to_string(PAGE_COUNT - 1);  // case folded on lookup
    std::vector<char> buffer;
    for (auto _ : state) {
        if (!helpFile.open(path)) {
            // The library does not leave the loop by itself after SkipWithError, hence the break.
            state.SkipWithError("cannot open the help file");
            break;
        }
        int length = helpFile.findPage(last);
        // The read takes no name: it relies on the findPage just before it, whose result sizes the
        // buffer, with one zero byte to spare. Later rounds reuse the vector's memory.
        buffer.assign(std::size_t(length) + 1, 0);
        helpFile.readPageBytes(buffer.data(), length);
        benchmark::DoNotOptimize(buffer.data());
        helpFile.close();
    }
}

// The lookup alone, on a file kept open, from the start of the stream each
// time: what following a link costs.
void findLast(benchmark::State& state, const std::string& path) {
    HelpFile helpFile;
    const std::string first = "Topic0";
    const std::string last = "Topic" + std::to_string(PAGE_COUNT - 1);
    std::vector<char> buffer;
    helpFile.open(path);
    for (auto _ : state) {
        // Looking up the first page brings the reader back to the start before the last one is
        // sought. One round is therefore two lookups and two reads, and the reported time covers
        // both.
        for (const std::string* name : {&first, &last}) {
            int length = helpFile.findPage(*name);
            buffer.assign(std::size_t(length) + 1, 0);
            helpFile.readPageBytes(buffer.data(), length);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    helpFile.close();
}

// Pages all over the file in an order that jumps back and forth, as a user
// following links does.
std::vector<std::string> scatteredNames() {
    std::vector<std::string> names;
    // The step 7919 shares no factor with 10000, so the 64 names are all different: Topic0,
    // Topic7919, Topic5838, Topic3757 and so on.
    for (int i = 0; i < 64; ++i) names.push_back("Topic" + std::to_string((i * 7919) % PAGE_COUNT));
    return names;
}

void findScattered(benchmark::State& state, const std::string& path) {
    HelpFile helpFile;
    const std::vector<std::string> names = scatteredNames();
    std::vector<char> buffer;
    helpFile.open(path);
    helpFile.findPage("Topic" + std::to_string(PAGE_COUNT - 1));  // the first pass over the file is not what is timed
    for (auto _ : state) {
        for (const std::string& name : names) {
            int length = helpFile.findPage(name);
            buffer.assign(std::size_t(length) + 1, 0);
            helpFile.readPageBytes(buffer.data(), length);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // A round covers all 64 names; counting them as items gives a rate per lookup beside the time
    // per round.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(names.size()));
    helpFile.close();
}

// The stream alone: a 2 KB read at scattered offsets, with the access
// points' count and window memory once the whole file has been passed.
void streamScattered(benchmark::State& state, const std::string& path) {
    GzStream stream;
    stream.open(path);
    char byte;
    // An offset of 2^40 lies far past the end of either file, so the one-byte read after it makes
    // the stream go through everything before timing starts. The cast is needed because the shift
    // would overflow an int.
    stream.seek(std::int64_t(1) << 40);
    stream.read(&byte, 1);
    // 10,000 pages of at least 2000 bytes hold at least this much, so the offsets below stay
    // within the data. The first ones are 0, 15,861,757 and 11,723,514.
    const std::int64_t size = 20 * 1000 * 1000;
    std::vector<char> buffer(2000);
    std::int64_t reads = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            stream.seek((std::int64_t(i) * 7919 * 2003) % size);
            benchmark::DoNotOptimize(stream.read(buffer.data(), buffer.size()));
            ++reads;
        }
    }
    state.SetItemsProcessed(reads);
    state.counters["points"] = double(stream.accessPointCount());
    // Counts 32 KiB for each point, the size of the deflate window.
    state.counters["windowKiB"] = double(stream.accessPointCount()) * 32;
}

// Opening a file of N small pages and finding its first page, DocToc, as
// start-up does: what it costs should hardly grow with N.
struct ManyPages {
    std::string plain, compressed;
    explicit ManyPages(int count) {
        HelpFileImage image;
        image.pages = {"The contents.\r\n", "A page.\r\n"};
        image.entries.push_back({"DocToc", 0});
        // All entries but DocToc share page 1, so only the number of names grows with count, not
        // the page text.
        for (int p = 1; p < count; ++p) image.entries.push_back({"Manual node number " + std::to_string(p), 1});
        const std::string stem = "/tmp/dravik-bench-" + std::to_string(getpid()) + "-" + std::to_string(count);
        plain = stem + ".dat";
        compressed = stem + ".daz";
        writeHelpFile(plain, image, false);
        writeHelpFile(compressed, image, true);
    }
    ~ManyPages() {
        std::remove(plain.c_str());
        std::remove(compressed.c_str());
    }
};

// The first call builds both sizes, whichever was asked for. Any count but 1000 gets the large
// set, so a new Arg below needs a case here.
const ManyPages& manyPages(int count) {
    static ManyPages small(1000);
    static ManyPages large(100000);
    return count == 1000 ? small : large;
}

void openAndFindFirst(benchmark::State& state, bool compressed) {
    HelpFile helpFile;
    // Fetched before the loop, so that writing the files is not timed.
    const ManyPages& file = manyPages(int(state.range(0)));
    const std::string& path = compressed ? file.compressed : file.plain;
    std::vector<char> buffer;
    for (auto _ : state) {
        if (!helpFile.open(path)) {
            state.SkipWithError("cannot open the help file");
            break;
        }
        const int length = helpFile.findPage("DocToc");
        buffer.assign(std::size_t(length) + 1, 0);
        helpFile.readPageBytes(buffer.data(), length);
        benchmark::DoNotOptimize(buffer.data());
        helpFile.close();
    }
}

void BM_OpenFindFirst_Plain(benchmark::State& state) { openAndFindFirst(state, false); }
void BM_OpenFindFirst_Gzip(benchmark::State& state) { openAndFindFirst(state, true); }
// Each Arg arrives as state.range(0); comparing the two rows shows how the cost grows with the
// number of names.
BENCHMARK(BM_OpenFindFirst_Plain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFindFirst_Gzip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// files() is evaluated as an argument, before the timed loop begins, so generating the manual
// stays out of the figures.
void BM_OpenFindLast_Plain(benchmark::State& state) { openAndFindLast(state, files().plain); }
void BM_OpenFindLast_Gzip(benchmark::State& state) { openAndFindLast(state, files().compressed); }
void BM_FindFirstThenLast_Plain(benchmark::State& state) { findLast(state, files().plain); }
void BM_FindFirstThenLast_Gzip(benchmark::State& state) { findLast(state, files().compressed); }

void BM_FindScattered_Plain(benchmark::State& state) { findScattered(state, files().plain); }
void BM_FindScattered_Gzip(benchmark::State& state) { findScattered(state, files().compressed); }
void BM_StreamScattered_Plain(benchmark::State& state) { streamScattered(state, files().plain); }
void BM_StreamScattered_Gzip(benchmark::State& state) { streamScattered(state, files().compressed); }

BENCHMARK(BM_OpenFindLast_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFindLast_Gzip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstThenLast_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstThenLast_Gzip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindScattered_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindScattered_Gzip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamScattered_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamScattered_Gzip)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, which has to stand outside the unnamed namespace to be the program's entry point.
BENCHMARK_MAIN();
