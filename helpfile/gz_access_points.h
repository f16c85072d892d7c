// The random-access points of one gzip file: places at deflate block
// boundaries where inflate can start again without decompressing what lies
// before.  A point costs one 32 KiB window, so the list keeps at most
// MAX_POINTS of them and widens their spacing as the file turns out longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where inflate stands at the end of a deflate block, and what it needs to go
// on from there: the history window that later matches may refer back into.
struct GzAccessPoint {
    std::int64_t out = 0;               // offset in the uncompressed stream of the next byte
    std::int64_t in = 0;                // offset in the file of the first byte not wholly consumed
    int bits = 0;                       // unused high bits (0 to 7) of the byte before `in`
    std::vector<unsigned char> window;  // the last bytes of output, at most 32 KiB; empty at a member start
};

class GzAccessPoints {
public:
    // A few hundred points keep the windows to a few MiB whatever the file's
    // size; the first spacing makes a small file's seeks cheap.
    static constexpr std::size_t MAX_POINTS = 192;
    static constexpr std::int64_t FIRST_SPACING = 64 * 1024;

    // Whether a point at uncompressed offset `out` is worth keeping: the
    // first one, or one at least the spacing past the last.  Points arrive in
    // stream order.
    bool wants(std::int64_t out) const;
    // Appends `point` if wanted.  When the list is full every second point
    // goes and the spacing doubles, so the points stay evenly spread.  0 when
    // the point was not kept (not wanted, or no memory for it).
    int add(GzAccessPoint&& point);
    // The last point at or before `out`, or null when none is.
    const GzAccessPoint* atOrBefore(std::int64_t out) const;

    void clear();
    std::size_t size() const { return points_.size(); }
    std::int64_t spacing() const { return spacing_; }

private:
    void thin();

    std::vector<GzAccessPoint> points_;
    std::int64_t spacing_ = FIRST_SPACING;
};
