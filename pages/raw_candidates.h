// The lines of a page that may hold a plain text, found from the raw bytes
// without taking the text out of the markup.  A match either stands in the
// raw page as itself (folded where case does not count), or its raw bytes
// hold markup: then the shown bytes before the first markup byte are a
// prefix of the text ending just before that byte, or the match starts with
// a literal pair's operand.  A line that shows neither cannot hold a match;
// every other line is handed on whole to be matched as shown.
#pragma once

#include "pages/text_search.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// Whether the raw look applies: a plain text of two bytes or more, none of
// them below 32 (markup, TAB, a line end or a literal TAB), so that each of
// its bytes stands in the raw page as itself.
bool rawCandidatesApply(const SearchText& search);

// How many bytes the look tests at once: the most the processor can, or
// fewer, so that the tests can check every way the look goes.
enum class RawLookWidth { Widest, Sixteen, OneByte };

// Calls onLine(lineStart, line) for each line of `page` (under the page
// model's breaks) that may hold a match, in order; `lineStart` is a byte
// offset into the page and `line` the line's number.  onLine returns the
// offset of the line's break (or the page's size), where the look goes on,
// or SIZE_MAX to stop.  `worked(bytes)` is told of the bytes looked at,
// 64 KiB at a time; false stops the look.  Only for rawCandidatesApply.
void forEachCandidateLine(std::string_view page, const SearchText& search,
                          const std::function<std::size_t(std::size_t, std::int32_t)>& onLine,
                          const std::function<bool(std::size_t)>& worked,
                          RawLookWidth width = RawLookWidth::Widest);
