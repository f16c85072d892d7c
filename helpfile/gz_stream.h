// An owned zlib gzip stream opened for reading.  Every read reports how many
// bytes actually arrived, so callers can refuse what the file claims but does
// not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

class GzStream {
public:
    GzStream() = default;
    GzStream(const GzStream&) = delete;
    GzStream& operator=(const GzStream&) = delete;
    ~GzStream() { close(); }

    // Opens `path` in mode "rb" with a large stream buffer, so that seeks in
    // a compressed file skip through memory rather than through many small
    // reads.  1 on success.
    int open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Seeks to an absolute offset in the uncompressed stream.  Offsets below
    // 0 or beyond what z_off_t holds fail.  1 on success; a seek past the end
    // succeeds and later reads deliver nothing.
    int seek(std::int64_t offset);
    // Reads up to `count` bytes; returns the number delivered (0 at the end
    // or on a damaged stream, never negative).
    std::size_t read(void* buffer, std::size_t count);
    // 1 only when all `count` bytes arrived.
    int readExact(void* buffer, std::size_t count) { return read(buffer, count) == count; }
    // A little-endian 32-bit signed word; 0 when it did not arrive whole.
    int readWord(std::int32_t* value);

private:
    gzFile file_ = nullptr;
};
