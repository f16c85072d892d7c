// Random access into a gzip file without rewinding to its start.
//
// One pass, the frontier, decompresses the file forward from its first byte
// and never goes back; as it goes it leaves access points behind it.  All it
// has delivered has decoded cleanly and passed each member's check, so a
// second pass, resumed from the nearest point, serves any read behind the
// frontier and stops where the frontier stands.  A read at or beyond the
// frontier moves the frontier on.  A seek therefore costs at most one
// spacing of decompression once the frontier has passed its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "helpfile/gz_access_points.h"
#include "helpfile/gz_inflater.h"

class GzRandomAccess {
public:
    GzRandomAccess() = default;
    GzRandomAccess(const GzRandomAccess&) = delete;
    GzRandomAccess& operator=(const GzRandomAccess&) = delete;
    ~GzRandomAccess() { close(); }

    // Takes ownership of `fd`, an open file that begins with the gzip magic
    // and supports pread.  1 on success; on failure `fd` is closed.
    int open(int fd);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Only moves the read position; the work is done by the next read.
    void seek(std::int64_t offset) { position_ = offset; }
    std::size_t read(unsigned char* buffer, std::size_t count);

    std::size_t pointCount() const { return points_.size(); }

    // Allows `work` more bytes of decompression (out plus in) from now on;
    // once they are spent reads deliver nothing until the next allowance.
    // Without one the work is not limited.
    void allowWork(std::int64_t work) { workLeft_ = work; }
    bool workSpent() const { return workLeft_ <= 0; }

private:
    std::size_t readBehindFrontier(unsigned char* buffer, std::size_t count);
    std::size_t readAtFrontier(unsigned char* buffer, std::size_t count);
    bool inStage() const;
    void fillStage();
    std::size_t readStaged(unsigned char* buffer, std::size_t count);
    int placeBehind();
    int skip(GzInflater& pass, std::int64_t to, GzAccessPoints* points);

    int fd_ = -1;
    std::int64_t position_ = 0;
    GzInflater frontier_;
    GzInflater behind_;
    GzAccessPoints points_;
    std::unique_ptr<unsigned char[]> scratch_;  // where skipped bytes are decompressed to
    // Bytes of the stream from stageStart_ on, `staged_` of them,
    // decompressed ahead of the small reads that take them.
    std::unique_ptr<unsigned char[]> stage_;
    std::int64_t stageStart_ = 0;
    std::size_t staged_ = 0;
    std::int64_t workLeft_ = INT64_MAX;
};
