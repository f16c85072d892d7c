// A regular expression for the searches, matched against a page's shown
// bytes one byte to a character (the code page 437 bytes stand for
// themselves; the engine takes them as Latin-1, which has a character for
// every byte).  RE2 matches: it runs automata, never backtracks and keeps no
// stack that grows with the text, so a search costs time linear in the
// text whatever the pattern, on every system alike.
//
// Each search hands the engine a window of the line, so that one call is
// bounded however long the line is: a match is looked for within
// PATTERN_WINDOW bytes of where the search stands, and one that begins past
// the first PATTERN_STEP of them is looked for again from there.  A match
// of more than PATTERN_STEP bytes may therefore be found shorter than the
// engine alone would find it, or not at all; a line no longer than the
// window is matched exactly as the engine matches it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

inline constexpr std::size_t PATTERN_STEP = 256;
inline constexpr std::size_t PATTERN_WINDOW = 2 * PATTERN_STEP;

struct CompiledPattern;  // the engine's program, immutable once made
using PatternPtr = std::shared_ptr<const CompiledPattern>;

// Compiles `pattern`.  On failure returns null and sets *error to why, in
// a few words ("missing )", "bad escape: \\q").  The pattern is case-sensitive:
// the caller folds the text and leaves capitals out of the pattern to
// match either case.
PatternPtr compilePattern(std::string_view pattern, std::string* error);

// Whether the pattern asks for exact case: it holds a capital letter A-Z
// that stands for itself, not one that names an escape (\W, \S, \pL, \x4A),
// a group or a flag.
bool patternHasCapital(std::string_view pattern);

struct PatternHit {
    std::size_t index = 0;   // in the text searched
    std::size_t length = 0;  // at least 1
};

// Whether any line of `lines` (lines each ended by a line feed, as the
// page scan gathers them) may hold a match: false only when none does.
// One pass over them, cheaper than a search of each line where matches
// are rare.
bool patternMayMatch(const CompiledPattern& pattern, std::string_view lines);

// The first match of at least one byte that begins at or after `from` in
// `line`; a match of no bytes is passed over.  The whole line is the
// context: ^ and $ stand at its ends, \b sees the bytes on either side.
bool findPattern(const CompiledPattern& pattern, std::string_view line, std::size_t from, PatternHit* hit);
