#include "helpfile/gz_random_access.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bytes decompressed per step while skipping to a target.
constexpr std::size_t SCRATCH_BYTES = 64 * 1024;
// A read smaller than this is served from a stage of this many bytes
// decompressed at once: inflate runs its fast loop only while it has room
// for a long match ahead, so the pages of a few kilobytes that a search
// reads one after the other cost about a tenth more decompressed each on
// its own.
constexpr std::size_t STAGE_BYTES = 64 * 1024;

}  // namespace

int GzRandomAccess::open(int fd) {
    close();
    fd_ = fd;
    workLeft_ = INT64_MAX;
    frontier_.countWorkIn(&workLeft_);
    behind_.countWorkIn(&workLeft_);
    try {
        scratch_ = std::make_unique<unsigned char[]>(SCRATCH_BYTES);
        stage_ = std::make_unique<unsigned char[]>(STAGE_BYTES);
    } catch (const std::bad_alloc&) {
        close();
        return 0;
    }
    if (!frontier_.startAtBeginning(fd_)) {
        close();
        return 0;
    }
    return 1;
}

void GzRandomAccess::close() {
    frontier_.reset();
    behind_.reset();
    points_.clear();
    scratch_.reset();
    stage_.reset();
    staged_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    position_ = 0;
}

std::size_t GzRandomAccess::read(unsigned char* buffer, std::size_t count) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = count - done;
        std::size_t got = 0;
        if (!inStage() && want < STAGE_BYTES) fillStage();
        if (inStage())
            got = readStaged(buffer + done, want);
        else if (want >= STAGE_BYTES)
            got = position_ < frontier_.position() ? readBehindFrontier(buffer + done, want)
                                                   : readAtFrontier(buffer + done, want);
        if (got == 0) break;
        done += got;
        position_ += std::int64_t(got);
    }
    return done;
}

bool GzRandomAccess::inStage() const { return position_ >= stageStart_ && position_ - stageStart_ < std::int64_t(staged_); }

// The stage from the read position on, taken from the pass that reads there.
void GzRandomAccess::fillStage() {
    stageStart_ = position_;
    staged_ = position_ < frontier_.position() ? readBehindFrontier(stage_.get(), STAGE_BYTES)
                                               : readAtFrontier(stage_.get(), STAGE_BYTES);
}

std::size_t GzRandomAccess::readStaged(unsigned char* buffer, std::size_t count) {
    const auto offset = std::size_t(position_ - stageStart_);
    const std::size_t got = std::min(count, staged_ - offset);
    std::memcpy(buffer, stage_.get() + offset, got);
    return got;
}

// Up to the frontier, never past it: beyond lies what no pass has checked.
std::size_t GzRandomAccess::readBehindFrontier(unsigned char* buffer, std::size_t count) {
    if (!placeBehind()) return 0;
    std::int64_t left = frontier_.position() - position_;
    std::size_t want = std::int64_t(count) < left ? count : std::size_t(left);
    return behind_.inflateInto(buffer, want, nullptr);
}

std::size_t GzRandomAccess::readAtFrontier(unsigned char* buffer, std::size_t count) {
    if (!skip(frontier_, position_, &points_)) return 0;
    return frontier_.inflateInto(buffer, count, &points_);
}

// Brings the pass behind the frontier to the read position: on from where it
// stands when no point lies between, else from the last point before it.
int GzRandomAccess::placeBehind() {
    const GzAccessPoint* point = points_.atOrBefore(position_);
    bool reusable = behind_.started() && !behind_.ended() && behind_.position() <= position_ &&
                    (point == nullptr || behind_.position() >= point->out);
    if (!reusable) {
        int started = point != nullptr ? behind_.resumeAt(fd_, *point) : behind_.startAtBeginning(fd_);
        if (!started) return 0;
    }
    return skip(behind_, position_, nullptr);
}

// Decompresses and drops the bytes up to `to`; 1 when the pass stands there.
int GzRandomAccess::skip(GzInflater& pass, std::int64_t to, GzAccessPoints* points) {
    while (pass.position() < to && !pass.ended()) {
        std::int64_t gap = to - pass.position();
        std::size_t step = gap < std::int64_t(SCRATCH_BYTES) ? std::size_t(gap) : SCRATCH_BYTES;
        if (pass.inflateInto(scratch_.get(), step, points) == 0) break;
    }
    return pass.position() == to;
}
