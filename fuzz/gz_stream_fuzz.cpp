// The reader's gzip stream against the bytes it was made from.  Each input
// describes an uncompressed text (long enough to leave access points behind
// the first pass), how it is split into gzip members, and a sequence of
// seeks and reads; every read must deliver exactly the bytes of the text at
// that offset, however the seeks jump back and forth across members and
// access points.
//
// Input: byte 0 the number of operations, byte 1 the text's size in 64 kB
// steps, byte 2 the member count, then 5 bytes per operation (a 32-bit
// offset and a length code), then the seed the text is spun from.
#include "gzip_member.h"
#include "helpfile/gz_stream.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

[[noreturn]] void fault(const char* what, std::int64_t offset, std::size_t length) {
    std::fprintf(stderr, "gzip stream differs from its text: %s at offset %lld, length %zu\n", what,
                 static_cast<long long>(offset), length);
    std::abort();
}

struct MemoryFile {
    int fd = memfd_create("dravik-fuzz-gz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    void store(const std::string& bytes) {
        if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
            std::abort();
    }
};

// A text of `size` bytes spun from the seed: runs copied from the seed and
// stretches of pseudo-random bytes, so that it compresses neither too well
// nor not at all.
std::string spin(const std::uint8_t* seed, std::size_t seedSize, std::size_t size) {
    std::string text;
    text.reserve(size);
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < seedSize; ++i) state = (state ^ seed[i]) * 16777619u;
    while (text.size() < size) {
        state = state * 1664525u + 1013904223u;
        if (seedSize > 0 && (state >> 28) < 12) {
            text.append(reinterpret_cast<const char*>(seed), std::min(seedSize, size - text.size()));
        } else {
            for (int i = 0; i < 64 && text.size() < size; ++i) {
                state = state * 1664525u + 1013904223u;
                text.push_back(char(state >> 24));
            }
        }
    }
    return text;
}

std::string member(const char* bytes, std::size_t size, int level) { return gzipMember(bytes, size, level); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (size < 3) return 0;
    const std::size_t operations = data[0] % 48;
    const std::size_t textSize = std::size_t(data[1] % 6) * 65536 + data[1];
    const std::size_t members = 1 + data[2] % 3;
    if (size < 3 + operations * 5) return 0;
    const std::uint8_t* ops = data + 3;
    const std::uint8_t* seed = ops + operations * 5;
    const std::string text = spin(seed, size - std::size_t(seed - data), textSize);

    std::string packed;
    for (std::size_t m = 0; m < members; ++m) {
        const std::size_t from = text.size() * m / members, to = text.size() * (m + 1) / members;
        packed += member(text.data() + from, to - from, 1 + int(m % 9));
    }
    file.store(packed);

    GzStream stream;
    if (!stream.open(file.path)) fault("open failed", 0, 0);
    std::vector<char> buffer;
    for (std::size_t i = 0; i < operations; ++i) {
        const std::uint8_t* op = ops + i * 5;
        std::uint32_t word;
        std::memcpy(&word, op, 4);
        const std::int64_t offset = std::int64_t(word % (text.size() + 32));
        const std::size_t length = std::size_t(op[4]) * std::size_t(op[4]) * 4;
        if (!stream.seek(offset)) fault("seek refused", offset, length);
        buffer.assign(length, '\0');
        const std::size_t got = stream.read(buffer.data(), length);
        const std::size_t want =
            std::size_t(offset) >= text.size() ? 0 : std::min(length, text.size() - std::size_t(offset));
        if (got != want) fault("wrong byte count", offset, length);
        if (got > 0 && std::memcmp(buffer.data(), text.data() + offset, got) != 0) fault("wrong bytes", offset, length);
        // The next read goes on from where this one stopped.
        if (i % 3 == 2 && want == length && std::size_t(offset) + length < text.size()) {
            char next = 0;
            if (stream.read(&next, 1) != 1 || next != text[std::size_t(offset) + length])
                fault("read after read", offset + std::int64_t(length), 1);
        }
    }
    return 0;
}
