// Which rows leave their cell in one column to a sweep down that column
// after the rows are written: with automatic margins off, a cell of the
// last column is reached from the one above it with one LF, and a cell of
// the first column with LF and backspace, where reaching it along its row
// may cost a move or two colour changes.
#pragma once

#include <vector>

// `saving[r]` is what the sweep saves on row r (negative where it costs),
// or NOT_WRITTEN where the row's cell needs no writing, which ends a run.  Within each run of rows to write, the stretches whose
// savings add up to more than `entry` (the move into the sweep and its
// colour) are swept, the best first, then the best of what is left on
// either side of it, and so on.
constexpr int NOT_WRITTEN = -(1 << 30);
std::vector<bool> sweptRows(const std::vector<int>& saving, int entry);
