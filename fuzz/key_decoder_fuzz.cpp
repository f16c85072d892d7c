// Terminal input: any byte stream, read the way the console layer reads it.
// The bytes are decoded from the front, waiting on PARTIAL as the layer
// does until more bytes come; at the end the Esc timer runs out and what is
// left is decoded with atEnd.  The target checks the decoder's contract:
// every answer consumes bytes it was given (and at least one unless it asks
// for more), nothing is PARTIAL once atEnd is set, and a key string is one
// byte or 255 and a scan code.
#include "toolkit/terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void checkAnswer(const DecodedInput& in, std::string_view bytes, bool atEnd) {
    if (in.length > bytes.size()) fault("consumed more bytes than given");
    if (in.status == DecodeStatus::PARTIAL) {
        if (atEnd) fault("PARTIAL although no byte will come any more");
        return;
    }
    if (in.length == 0) fault("a final answer that consumes nothing");
    if (in.status == DecodeStatus::COMPLETE && in.kind == InputKind::KEY) {
        const std::string& key = in.key;
        const bool single = key.size() == 1;
        const bool extended = key.size() == 2 && static_cast<unsigned char>(key[0]) == 255;
        if (!single && !extended) fault("key string is neither one byte nor 255 and a scan code");
    }
    if (in.status == DecodeStatus::COMPLETE && in.kind == InputKind::MOUSE) {
        if (in.mouse.column < 0 || in.mouse.row < 0) fault("mouse cell before the screen");
        if (in.mouse.buttons < 0 || in.mouse.buttons > 7) fault("mouse buttons beyond the three bits");
    }
}

// Keys as a terminal's description gives them, one a prefix of another and
// one that the common grammar reads as another key.
const DescribedKey DESCRIBED[] = {
    {"\x1b[P", std::string("\xff\x53")},
    {"\x1b[3~", std::string("\xff\x53")},
    {"\x1b[3;2~", std::string("\xff\x53")},
    {"\x1b[1;5F", std::string("\xff\x75")},
    {"\x1b[1;5FF", std::string("\xff\x3b")},
};

// Reads the stream as it arrives in chunks of `chunk` bytes: a PARTIAL
// answer waits for the next chunk, and after the last one the timer ends
// the wait.  `described`: the terminal's description's keys.
void readStream(std::string_view all, bool utf8, std::size_t chunk, std::span<const DescribedKey> described = {}) {
    std::size_t front = 0;
    std::size_t arrived = 0;
    while (front < all.size()) {
        arrived = std::min(all.size(), std::max(arrived, front) + chunk);
        const bool atEnd = arrived == all.size();
        const std::string_view bytes = all.substr(front, arrived - front);
        const DecodedInput in = decodeInput(bytes, utf8, atEnd, described);
        checkAnswer(in, bytes, atEnd);
        if (in.status == DecodeStatus::PARTIAL) {
            if (atEnd) fault("PARTIAL at the end");
            continue;  // more bytes arrive
        }
        front += in.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    for (bool utf8 : {false, true}) {
        readStream(all, utf8, all.size() + 1);  // everything at once
        readStream(all, utf8, 1);               // one byte per read
        readStream(all, utf8, 3);               // sequences cut in the middle
        readStream(all, utf8, 2, DESCRIBED);    // with a description's keys
    }
    // Every prefix of a sequence is PARTIAL, COMPLETE or NO_MATCH, never a
    // crash, with or without the timer.
    for (std::size_t n = 0; n <= std::min<std::size_t>(size, 16); ++n) {
        const std::string_view prefix = all.substr(0, n);
        for (bool utf8 : {false, true}) {
            for (bool atEnd : {false, true}) {
                const DecodedInput in = decodeInput(prefix, utf8, atEnd);
                if (!prefix.empty()) checkAnswer(in, prefix, atEnd);
            }
        }
    }
    return 0;
}
