#include "helpfile/gz_stream.h"

#include "helpfile/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <new>

namespace {

// Bytes of zlib's input and output buffers on the gzread path.  A seek
// forward there decompresses into this buffer, so a large one keeps the
// number of calls into inflate low.
constexpr unsigned STREAM_BUFFER_BYTES = 256 * 1024;

// gzread takes an unsigned count and returns an int; reads are split so that
// no single call asks for more than an int can report.
constexpr std::size_t MAX_READ_PER_CALL = 1u << 30;

// Whether the file starts with the gzip magic, read where it stands (pread
// fails on a pipe, which then goes to gzread).
bool startsWithGzipMagic(int fd) {
    unsigned char magic[2] = {0, 0};
    const std::int64_t got = positionalRead(fd, magic, 2, 0);
    return got == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

}  // namespace

int GzStream::open(const std::string& path) {
    close();
    struct stat info {};
    if (pathStatus(path, &info) && S_ISREG(info.st_mode)) fileBytes_ = std::int64_t(info.st_size);
    if (openCompressed(path)) return 1;
    file_ = openGzipFile(path, "rb");
    if (file_ == nullptr) return 0;
    gzbuffer(file_, STREAM_BUFFER_BYTES);
    return 1;
}

// 1 when `path` is a gzip file that pread can reach; 0 leaves the open to
// gzopen, which then meets the file afresh.
int GzStream::openCompressed(const std::string& path) {
    int fd = openForReading(path);
    if (fd < 0) return 0;
    if (!startsWithGzipMagic(fd)) {
        // zlib reads such a file unchanged: its bytes can be mapped as they
        // are, within the size of the file this descriptor holds.
        if (const std::int64_t bytes = regularFileBytes(fd); bytes >= 0) {
            plainFd_ = fd;
            fileBytes_ = bytes;
        } else {
            closeDescriptor(fd);
        }
        return 0;
    }
    try {
        compressed_ = std::make_unique<GzRandomAccess>();
    } catch (const std::bad_alloc&) {
        closeDescriptor(fd);
        return 0;
    }
    if (compressed_->open(fd)) return 1;
    compressed_.reset();
    return 0;
}

std::int64_t GzStream::plainBytesLeft() {
    if (!isOpen() || fileBytes_ < 0 || compressed_ != nullptr || !gzdirect(file_)) return -1;
    return std::max<std::int64_t>(0, std::min(fileBytes_, limit_) - position_);
}

std::int64_t GzStream::bytesLeftAtMost() {
    if (!isOpen() || fileBytes_ < 0) return -1;
    if (const std::int64_t plain = plainBytesLeft(); plain >= 0) return plain;
    if (fileBytes_ > std::numeric_limits<std::int64_t>::max() / MAX_INFLATE_RATIO) return -1;
    return std::max<std::int64_t>(0, std::min(fileBytes_ * MAX_INFLATE_RATIO, limit_) - position_);
}

OwnedBytes GzStream::mapNext(std::size_t count) {
    if (plainFd_ < 0 || file_ == nullptr || position_ > limit_ || std::uint64_t(limit_ - position_) < count)
        return nullptr;
    OwnedBytes bytes = mapFileBytes(plainFd_, position_, count, fileBytes_);
    if (bytes != nullptr && !seek(position_ + std::int64_t(count))) return nullptr;
    return bytes;
}

void GzStream::close() {
    fileBytes_ = -1;
    if (plainFd_ >= 0) closeDescriptor(plainFd_);
    plainFd_ = -1;
    if (file_ != nullptr) gzclose(file_);
    file_ = nullptr;
    compressed_.reset();
    position_ = 0;
    limit_ = INT64_MAX;
}

int GzStream::seek(std::int64_t offset) {
    if (!isOpen() || offset < 0 || offset > limit_) return 0;
    if (compressed_) {
        compressed_->seek(offset);
        position_ = offset;
        return 1;
    }
    // z_off_t is 32 bits on Windows: an offset it cannot hold fails rather
    // than wrap to one it can.
    if (offset > std::int64_t(std::numeric_limits<z_off_t>::max())) return 0;
    // zlib drops its buffer on every seek, even to where the stream stands;
    // reading pages one after the other would refill it for each.
    if (offset == position_) return 1;
    if (gzseek(file_, z_off_t(offset), SEEK_SET) != z_off_t(offset)) return 0;
    position_ = offset;
    return 1;
}

std::size_t GzStream::read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    if (!isOpen() || position_ >= limit_) return 0;
    count =
        std::size_t(std::min<std::int64_t>(std::int64_t(std::min<std::size_t>(count, INT64_MAX)), limit_ - position_));
    const std::size_t got = compressed_ ? compressed_->read(out, count) : readPlain(out, count);
    position_ += std::int64_t(got);
    return got;
}

std::size_t GzStream::readPlain(unsigned char* out, std::size_t count) {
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
    std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                         std::uint32_t(bytes[3]) << 24;
    *value = std::int32_t(word);
    return 1;
}
