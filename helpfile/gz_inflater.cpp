#include "helpfile/gz_inflater.h"

#include "helpfile/file_io.h"

#include <cerrno>
#include <climits>
#include <new>

namespace {

// Bytes of compressed input read at a time.  Small enough that a seek which
// needs only a little of the file does not read much more of it.
constexpr std::size_t INPUT_BYTES = 32 * 1024;

// inflate's window: 32 KiB is the farthest back a deflate match can reach.
constexpr unsigned WINDOW_BYTES = 32 * 1024;
constexpr int GZIP_WINDOW_BITS = 15 + 16;  // gzip header and trailer only, as gzread
constexpr int RAW_WINDOW_BITS = -15;

// The bytes that open every gzip member, the gzip "magic".
constexpr unsigned char GZIP_ID1 = 0x1f, GZIP_ID2 = 0x8b;
// CRC-32 and ISIZE follow the deflate data of a member.
constexpr std::int64_t TRAILER_BYTES = 8;
// The work a member's start is charged, whatever it holds: a reset of the
// inflate state, a header and a trailer cost about 100 ns, what inflating
// some 70 bytes costs; twice that is charged, so that a file of nothing but
// empty members runs out of its allowance no later than one of real data.
constexpr std::int64_t MEMBER_WORK = 128;

// data_type after inflate with Z_BLOCK: the count of unused bits in the last
// input byte, and flags for "just after a block end or the header" and "in
// the member's last block".
constexpr int DATA_UNUSED_BITS = 7, DATA_AT_BOUNDARY = 128, DATA_IN_LAST_BLOCK = 64;

// Reads all of `count` bytes at `offset` unless the file ends or fails;
// returns how many arrived.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t count, std::int64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t got = positionalRead(fd, buffer + done, count - done, offset + std::int64_t(done));
        if (got <= 0) break;
        done += std::size_t(got);
    }
    return done;
}

}  // namespace

int GzInflater::begin(int fd, int windowBits) {
    release();
    try {
        if (!input_) input_ = std::make_unique<unsigned char[]>(INPUT_BYTES);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    stream_ = z_stream{};
    if (inflateInit2(&stream_, windowBits) != Z_OK) return 0;
    live_ = true;
    raw_ = windowBits < 0;
    ended_ = false;
    fd_ = fd;
    return 1;
}

int GzInflater::startAtBeginning(int fd) {
    if (!begin(fd, GZIP_WINDOW_BITS)) return 0;
    fileOffset_ = 0;
    out_ = 0;
    return 1;
}

// The point's partial byte goes in through inflatePrime, its window through
// inflateSetDictionary; raw inflate then decodes as if it had never stopped.
int GzInflater::resumeAt(int fd, const GzAccessPoint& point) {
    if (!begin(fd, RAW_WINDOW_BITS)) return 0;
    fileOffset_ = point.in;
    out_ = point.out;
    if (!restoreState(point)) {
        release();
        return 0;
    }
    return 1;
}

int GzInflater::restoreState(const GzAccessPoint& point) {
    if (point.bits > 0) {
        unsigned char partial = 0;
        if (point.in < 1 || readAt(fd_, &partial, 1, point.in - 1) != 1) return 0;
        if (inflatePrime(&stream_, point.bits, partial >> (8 - point.bits)) != Z_OK) return 0;
    }
    return point.window.empty() ||
           inflateSetDictionary(&stream_, point.window.data(), uInt(point.window.size())) == Z_OK;
}

// 1 when input is waiting; 0 at the end of the file or on a read error.
int GzInflater::refill() {
    std::size_t got = readAt(fd_, input_.get(), INPUT_BYTES, fileOffset_);
    fileOffset_ += std::int64_t(got);
    stream_.next_in = input_.get();
    stream_.avail_in = uInt(got);
    return got > 0;
}

// After a member's deflate data: a further member follows only where the
// gzip magic stands (after the trailer, which raw inflate leaves unread);
// anything else ends the stream, as gzread ignores trailing bytes.  The
// input already read goes on into the next member: a file of millions of
// tiny members reads each byte of it once.  Each member is charged
// MEMBER_WORK, its header and trailer and the reset, which an empty member
// costs though it produces nothing.
void GzInflater::nextMember() {
    if (workLeft_ != nullptr) *workLeft_ -= MEMBER_WORK;
    const std::size_t skip = raw_ ? std::size_t(TRAILER_BYTES) : 0;
    const bool buffered = stream_.avail_in >= skip + 2;
    const std::int64_t next = inputOffset() + std::int64_t(skip);
    unsigned char magic[2] = {0, 0};
    if (buffered) {
        magic[0] = stream_.next_in[skip];
        magic[1] = stream_.next_in[skip + 1];
    } else if (readAt(fd_, magic, 2, next) != 2) {
        ended_ = true;
        return;
    }
    if (magic[0] != GZIP_ID1 || magic[1] != GZIP_ID2 || inflateReset2(&stream_, GZIP_WINDOW_BITS) != Z_OK) {
        ended_ = true;
        return;
    }
    raw_ = false;
    if (buffered) {
        stream_.next_in += skip;
        stream_.avail_in -= uInt(skip);
    } else {
        fileOffset_ = next;
        stream_.avail_in = 0;
    }
}

void GzInflater::offerPoint(GzAccessPoints* points) {
    int type = stream_.data_type;
    if (points == nullptr || (type & DATA_AT_BOUNDARY) == 0 || (type & DATA_IN_LAST_BLOCK) != 0) return;
    if (!points->wants(out_)) return;
    try {
        GzAccessPoint point;
        point.out = out_;
        point.in = inputOffset();
        point.bits = type & DATA_UNUSED_BITS;
        point.window.resize(WINDOW_BYTES);
        uInt have = 0;
        if (inflateGetDictionary(&stream_, point.window.data(), &have) != Z_OK) return;
        point.window.resize(have);
        points->add(std::move(point));
    } catch (const std::bad_alloc&) {
        // The point is only a shortcut; without it seeks cost more, nothing breaks.
    }
}

std::size_t GzInflater::inflateInto(unsigned char* out, std::size_t count, GzAccessPoints* points) {
    std::size_t done = 0;
    while (done < count && live_ && !ended_) {
        if (workLeft_ != nullptr && *workLeft_ <= 0) break;
        if (stream_.avail_in == 0 && !refill()) {
            ended_ = true;  // cut short: what decompressed stays delivered
            break;
        }
        std::size_t room = count - done < UINT_MAX ? count - done : UINT_MAX;
        stream_.next_out = out + done;
        stream_.avail_out = uInt(room);
        const uInt inputBefore = stream_.avail_in;
        int status = inflate(&stream_, points != nullptr ? Z_BLOCK : Z_NO_FLUSH);
        std::size_t produced = room - stream_.avail_out;
        if (workLeft_ != nullptr) *workLeft_ -= std::int64_t(produced) + std::int64_t(inputBefore - stream_.avail_in);
        done += produced;
        out_ += std::int64_t(produced);
        if (status == Z_STREAM_END) {
            nextMember();
        } else if (status == Z_OK || (status == Z_BUF_ERROR && (produced > 0 || stream_.avail_in == 0))) {
            offerPoint(points);
        } else {
            ended_ = true;  // damaged data, a bad check value, no memory, or no way on
        }
    }
    return done;
}

void GzInflater::release() {
    if (live_) inflateEnd(&stream_);
    live_ = false;
}

void GzInflater::reset() {
    release();
    input_.reset();
    ended_ = false;
    raw_ = false;
    fd_ = -1;
    fileOffset_ = 0;
    out_ = 0;
}
