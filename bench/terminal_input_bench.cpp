// What the terminal's input costs to decode: a paste of real text (a GNU
// info manual of the machine) and a stream of the keys and mouse reports a
// user sends, each without a description and with the keys of two
// descriptions (those of them the grammar reads otherwise are tried before
// it on every ESC).
#include "toolkit/terminal/key_decoder.h"
#include "toolkit/terminal/terminal_input.h"
#include "toolkit/terminal/terminfo.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

std::string infoText() {
    std::string text;
    if (gzFile file = gzopen("/usr/share/info/coreutils.info.gz", "rb")) {
        char buffer[65536];
        for (int got = gzread(file, buffer, sizeof buffer); got > 0; got = gzread(file, buffer, sizeof buffer))
            text.append(buffer, std::size_t(got));
        gzclose(file);
    }
    return text;
}

std::string keyStream() {
    const char* sequences[] = {"\x1b[A", "\x1bOB",    "\x1b[1;5C", "\x1b[5~",        "\x1b[6~",         "\x1bOP",
                               "\x1b[3~", "\x1b[1;2R", "\x1bx",     "\x1b[<0;12;5M", "\x1b[<0;12;5m", "a",
                               "\x1b[H",  "\x1b[F",    "\x1b[15~",  "\x1b[<65;3;3M", "\t",            "\r"};
    std::string stream;
    for (int round = 0; round < 500; ++round)
        for (const char* sequence : sequences) stream += sequence;
    return stream;
}

// Arg 0: no description; 1: xterm-256color's keys; 2: those of linux.
void decode(benchmark::State& state, const std::string& bytes) {
    std::vector<DescribedKey> keys;
    if (state.range(0) > 0) keys = readTerminalDescription(state.range(0) == 1 ? "xterm-256color" : "linux").keys;
    if (bytes.empty() || (state.range(0) > 0 && keys.empty())) return state.SkipWithError("no input or entry");
    // Built once: a terminal's input lives as long as the program.
    TerminalInput input(true, keys);
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += 4096) input.feed(std::string_view(bytes).substr(at, 4096), 0.0);
        input.expire(1.0);
        std::size_t taken = 0;
        while (!input.takeKey().empty()) ++taken;
        benchmark::DoNotOptimize(taken);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["described keys"] = double(keys.size());
    state.counters["looked up first"] = double(keysReadOtherwise(keys).size());
}

void BM_PasteInfoText(benchmark::State& state) {
    static const std::string text = infoText();
    decode(state, text);
}
BENCHMARK(BM_PasteInfoText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_KeyAndMouseStream(benchmark::State& state) {
    static const std::string stream = keyStream();
    decode(state, stream);
}
BENCHMARK(BM_KeyAndMouseStream)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
