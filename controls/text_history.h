// The texts a field was last used with, newest first, for Up and Down to
// walk through.  Its owner keeps it for as long as the texts are to be
// offered again (for the search fields, the whole run).
#pragma once

#include <deque>
#include <string>
#include <string_view>

inline constexpr int TEXT_HISTORY_SIZE = 32;

class TextHistory {
public:
    // The text becomes the newest; an equal text held before is dropped, and
    // past TEXT_HISTORY_SIZE texts the oldest goes.  An empty text is not kept.
    void add(std::string_view text);
    int size() const { return int(texts_.size()); }
    // Text `index`, 0 the newest; "" outside the history.
    std::string_view at(int index) const;
    void clear() { texts_.clear(); }

private:
    std::deque<std::string> texts_;
};
