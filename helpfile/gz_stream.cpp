#include "helpfile/gz_stream.h"

#include <climits>
#include <limits>

namespace {

// Bytes of zlib's input and output buffers.  A seek forward in a compressed
// stream decompresses into this buffer, so a large one keeps the number of
// calls into inflate low.
constexpr unsigned STREAM_BUFFER_BYTES = 256 * 1024;

// gzread takes an unsigned count and returns an int; reads are split so that
// no single call asks for more than an int can report.
constexpr std::size_t MAX_READ_PER_CALL = 1u << 30;

}  // namespace

int GzStream::open(const std::string& path) {
    close();
    file_ = gzopen(path.c_str(), "rb");
    if (file_ == nullptr) return 0;
    gzbuffer(file_, STREAM_BUFFER_BYTES);
    return 1;
}

void GzStream::close() {
    if (file_ != nullptr) gzclose(file_);
    file_ = nullptr;
}

int GzStream::seek(std::int64_t offset) {
    if (file_ == nullptr || offset < 0) return 0;
    if (offset > std::int64_t(std::numeric_limits<z_off_t>::max())) return 0;
    return gzseek(file_, z_off_t(offset), SEEK_SET) == z_off_t(offset);
}

std::size_t GzStream::read(void* buffer, std::size_t count) {
    if (file_ == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::size_t ask = count - done < MAX_READ_PER_CALL ? count - done : MAX_READ_PER_CALL;
        int got = gzread(file_, out + done, unsigned(ask));
        if (got <= 0) break;
        done += std::size_t(got);
        if (std::size_t(got) < ask) break;
    }
    return done;
}

int GzStream::readWord(std::int32_t* value) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!readExact(bytes, 4)) return 0;
    std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                         std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    *value = std::int32_t(word);
    return 1;
}
