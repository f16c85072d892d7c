// A page made from bytes, its lines split, for the tests of what reads it.
#pragma once

#include "pages/text_document.h"

#include <algorithm>
#include <string>

namespace pagefixture {

inline TextDocument documentOf(const std::string& text) {
    TextDocument document;
    allocateDocument(&document, std::int32_t(text.size()));
    std::copy(text.begin(), text.end(), document.text.get());
    splitLines(&document);
    return document;
}

}  // namespace pagefixture
