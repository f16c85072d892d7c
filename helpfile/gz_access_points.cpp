#include "helpfile/gz_access_points.h"

#include <algorithm>
#include <new>

bool GzAccessPoints::wants(std::int64_t out) const { return points_.empty() || out - points_.back().out >= spacing_; }

int GzAccessPoints::add(GzAccessPoint&& point) {
    if (!wants(point.out)) return 0;
    if (points_.size() >= MAX_POINTS) {
        thin();
        if (!wants(point.out)) return 0;
    }
    try {
        points_.push_back(std::move(point));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Keeps the points at even positions, the first among them, so that the
// start of the stream stays reachable without a rewind to the header.
void GzAccessPoints::thin() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); i += 2) points_[kept++] = std::move(points_[i]);
    points_.resize(kept);
    spacing_ *= 2;
}

const GzAccessPoint* GzAccessPoints::atOrBefore(std::int64_t out) const {
    auto after = std::upper_bound(points_.begin(), points_.end(), out,
                                  [](std::int64_t value, const GzAccessPoint& p) { return value < p.out; });
    return after == points_.begin() ? nullptr : &*(after - 1);
}

void GzAccessPoints::clear() {
    points_.clear();
    points_.shrink_to_fit();
    spacing_ = FIRST_SPACING;
}
