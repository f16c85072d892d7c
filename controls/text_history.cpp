/*
 * Keeps texts newest first, with no empty or repeated ones: adding a known text moves it to the
 * front, and overflow drops the oldest.
 */
#include "controls/text_history.h"

#include <algorithm>

void TextHistory::add(std::string_view text) {
    if (text.empty()) return;
    const auto same = std::find(texts_.begin(), texts_.end(), text);
    if (same != texts_.end()) texts_.erase(same);
    texts_.emplace_front(text);
    if (texts_.size() > std::size_t(TEXT_HISTORY_SIZE)) texts_.pop_back();
}

std::string_view TextHistory::at(int index) const {
    if (index < 0 || index >= size()) return {};
    return texts_[std::size_t(index)];
}
