// One forward pass of inflate over a gzip file, started either at the file's
// first member or at an access point inside a member.  It reads the file with
// pread at its own offset, so several passes over one descriptor never move
// each other.  Like gzread it goes on into every further member that starts
// with the gzip magic, ignores anything else after a member, and ends at the
// first damage or at a cut, having delivered all that decompressed before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <zlib.h>

#include "helpfile/gz_access_points.h"

class GzInflater {
public:
    GzInflater() = default;
    GzInflater(const GzInflater&) = delete;
    GzInflater& operator=(const GzInflater&) = delete;
    ~GzInflater() { release(); }

    // Starts at the gzip header at file offset 0 of `fd`.  1 on success.
    int startAtBeginning(int fd);
    // Starts in the raw deflate data at `point`.  1 on success.
    int resumeAt(int fd, const GzAccessPoint& point);

    // Decompresses up to `count` bytes into `out` and returns how many came;
    // fewer only when the stream ended.  When `points` is given, every block
    // boundary passed that the list wants becomes an access point.
    std::size_t inflateInto(unsigned char* out, std::size_t count, GzAccessPoints* points);

    // Frees the inflate state and the input buffer; started() is then false.
    void reset();

    // Every byte this pass decompresses or consumes is taken off `*left`
    // (null: nothing is counted), and inflateInto stops early once it is 0
    // or less.  The counter outlives reset().
    void countWorkIn(std::int64_t* left) { workLeft_ = left; }

    bool started() const { return live_; }
    bool ended() const { return ended_; }
    // Offset in the uncompressed stream of the next byte this pass delivers.
    std::int64_t position() const { return out_; }

private:
    int begin(int fd, int windowBits);
    int restoreState(const GzAccessPoint& point);
    int refill();
    std::int64_t inputOffset() const { return fileOffset_ - std::int64_t(stream_.avail_in); }
    void nextMember();
    void offerPoint(GzAccessPoints* points);
    void release();

    z_stream stream_{};
    bool live_ = false;  // stream_ holds an inflate state that inflateEnd must free
    bool raw_ = false;   // in raw deflate data, past a resumed point: the trailer is not checked
    bool ended_ = false;
    int fd_ = -1;
    std::int64_t fileOffset_ = 0;  // file offset just after the bytes in input_
    std::int64_t out_ = 0;
    std::unique_ptr<unsigned char[]> input_;
    std::int64_t* workLeft_ = nullptr;
};
