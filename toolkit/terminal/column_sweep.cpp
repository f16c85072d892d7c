#include "toolkit/terminal/column_sweep.h"

#include <cstddef>

namespace {

struct Stretch {
    std::size_t from = 0;
    std::size_t to = 0;  // one past the last row
    long long sum = 0;
};

// The stretch of rows from `from` to `to` (all of them written) whose
// savings add up to the most (Kadane's scan); empty when none is positive.
Stretch bestStretch(const std::vector<int>& saving, std::size_t from, std::size_t to) {
    Stretch best{from, from, 0};
    Stretch current{from, from, 0};
    for (std::size_t r = from; r < to; ++r) {
        if (current.sum <= 0) current = {r, r, 0};
        current.sum += saving[r];
        current.to = r + 1;
        if (current.sum > best.sum) best = current;
    }
    return best;
}

void markStretches(const std::vector<int>& saving, std::size_t from, std::size_t to, int entry,
                   std::vector<bool>& swept) {
    if (from >= to) return;
    const Stretch best = bestStretch(saving, from, to);
    if (best.sum <= entry) return;
    for (std::size_t r = best.from; r < best.to; ++r) swept[r] = true;
    markStretches(saving, from, best.from, entry, swept);
    markStretches(saving, best.to, to, entry, swept);
}

}  // namespace

std::vector<bool> sweptRows(const std::vector<int>& saving, int entry) {
    std::vector<bool> swept(saving.size(), false);
    for (std::size_t row = 0; row < saving.size();) {
        std::size_t end = row;
        while (end < saving.size() && saving[end] != NOT_WRITTEN) ++end;
        markStretches(saving, row, end, entry, swept);
        row = end + 1;
    }
    return swept;
}
