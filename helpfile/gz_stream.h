// An owned stream over the help file, read as zlib's gzip layer delivers it:
// a gzip file decompressed, any other file unchanged.  Every read reports how
// many bytes actually arrived, so callers can refuse what the file claims but
// does not hold.
//
// A gzip file that can be read at any offset is decompressed here with
// access points (GzRandomAccess), so that a seek back does not decompress the
// stream again from its start; any other file, and a gzip stream that cannot
// be read at an offset (a pipe), goes through gzread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <zlib.h>

#include "helpfile/gz_random_access.h"
#include "helpfile/owned_bytes.h"

class GzStream {
public:
    GzStream() = default;
    GzStream(const GzStream&) = delete;
    GzStream& operator=(const GzStream&) = delete;
    ~GzStream() { close(); }

    // Opens `path` for reading.  1 on success.
    int open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr || compressed_ != nullptr; }

    // Seeks to an absolute offset in the uncompressed stream.  Offsets below
    // 0 fail, and so do offsets beyond what z_off_t holds (32 bits on
    // Windows) in a file read through gzread; the access points take any.
    // 1 on success; a seek past the end succeeds and later reads deliver
    // nothing.
    int seek(std::int64_t offset);
    // Reads up to `count` bytes; returns the number delivered (0 at the end
    // or on a damaged stream, never negative).
    std::size_t read(void* buffer, std::size_t count);
    // 1 only when all `count` bytes arrived.
    int readExact(void* buffer, std::size_t count) { return read(buffer, count) == count; }
    // A little-endian 32-bit signed word; 0 when it did not arrive whole.
    int readWord(std::int32_t* value);

    // The next `count` bytes of a plain regular file as a private mapping
    // (see mapFileBytes), with the stream moved past them as a read would
    // move it; null, with the stream where it stood, for any other stream
    // or when the bytes are not all in the file.
    OwnedBytes mapNext(std::size_t count);

    // At most how many bytes the stream can still deliver from where it
    // stands, as far as the file's size on disk tells (a gzip member packs
    // at most MAX_INFLATE_RATIO bytes into one); -1 when it does not (a
    // pipe).  A length a file claims is trusted only up to this.
    std::int64_t bytesLeftAtMost();
    // The bytes a plain (not compressed) file still holds from where the
    // stream stands; -1 for any other stream.
    std::int64_t plainBytesLeft();
    static constexpr std::int64_t MAX_INFLATE_RATIO = 1032;
    // Treats the stream as ending at `bytes`: seeks beyond fail and reads
    // stop there.  Stays until close().
    void limitTo(std::int64_t bytes) { limit_ = bytes; }
    // A new allowance of decompression work for a compressed file (see
    // GzRandomAccess::allowWork); a plain file needs none.
    void allowWork(std::int64_t work) {
        if (compressed_) compressed_->allowWork(work);
    }
    // Whether the last allowance ran out: a read that came short then says
    // nothing about the file.
    bool workSpent() const { return compressed_ && compressed_->workSpent(); }

    // Whether reads go through the access points (a seekable gzip file).
    bool hasAccessPoints() const { return compressed_ != nullptr; }
    std::size_t accessPointCount() const { return compressed_ ? compressed_->pointCount() : 0; }

private:
    int openCompressed(const std::string& path);
    std::size_t readPlain(unsigned char* buffer, std::size_t count);

    gzFile file_ = nullptr;
    std::unique_ptr<GzRandomAccess> compressed_;
    int plainFd_ = -1;             // a plain regular file, opened for mapping
    std::int64_t fileBytes_ = -1;  // size on disk of a regular file
    std::int64_t position_ = 0;    // where the next read starts
    std::int64_t limit_ = INT64_MAX;
};
