// A look at a page's raw bytes before its text is taken out of the markup:
// every byte of a plain search text is a shown byte, and every shown byte
// stands in the raw page as itself, so a page that lacks one of them (in
// either case where letters fold) cannot hold a match.  The byte looked for
// is the one of the text that English text holds least, so the look fails
// on most pages without a match, at the speed of memchr.
#pragma once

#include "pages/text_search.h"

#include <cstddef>
#include <string_view>

// False when the page cannot hold a match of `search`; true when it may
// (and always for an expression, which promises no byte).
bool pageMayHold(std::string_view page, const SearchText& search);

// Where the pair of adjacent bytes of `text` (two bytes or more) that
// English text holds least begins.
std::size_t rarePairOffset(std::string_view text);
