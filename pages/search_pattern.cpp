#include "pages/search_pattern.h"

#include <re2/re2.h>

#include <algorithm>

struct CompiledPattern {
    explicit CompiledPattern(std::string_view pattern, const RE2::Options& options)
        : re(re2::StringPiece(pattern.data(), pattern.size()), options) {}
    RE2 re;
};

namespace {

RE2::Options patternOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    // The engine would write its complaints to the standard error, which is
    // the screen; the caller shows the error itself.
    options.set_log_errors(false);
    options.set_case_sensitive(true);
    return options;
}

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Past a "{...}" that starts at `i`, if one does.
std::size_t skipBraces(std::string_view p, std::size_t i) {
    if (i >= p.size() || p[i] != '{') return i;
    const std::size_t close = p.find('}', i);
    return close == std::string_view::npos ? p.size() : close + 1;
}

}  // namespace

PatternPtr compilePattern(std::string_view pattern, std::string* error) {
    auto compiled = std::make_shared<CompiledPattern>(pattern, patternOptions());
    if (!compiled->re.ok()) {
        if (error) *error = compiled->re.error();
        return nullptr;
    }
    if (error) error->clear();
    return compiled;
}

bool patternHasCapital(std::string_view p) {
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i++];
        if (c == '\\') {
            if (i >= p.size()) break;
            const char escape = p[i++];
            // \pN and \PN name one letter; \p{..}, \P{..} and \x{..} a group
            // or a code; \xHH two hex digits.
            if (escape == 'p' || escape == 'P') i = i < p.size() && p[i] == '{' ? skipBraces(p, i) : i + 1;
            else if (escape == 'x') i = i < p.size() && p[i] == '{' ? skipBraces(p, i) : i + 2;
            continue;
        }
        if (c == '(' && i < p.size() && p[i] == '?') {
            // Flags "(?U)", "(?i-U:" and the name of "(?P<Name>" are no text.
            const std::size_t end = p.find_first_of(")>:", i);
            i = end == std::string_view::npos ? p.size() : end + 1;
            continue;
        }
        if (isCapital(c)) return true;
    }
    return false;
}

bool findPattern(const CompiledPattern& pattern, std::string_view line, std::size_t from, PatternHit* hit) {
    const re2::StringPiece text(line.data(), line.size());
    re2::StringPiece match;
    while (from <= line.size()) {
        const std::size_t end = line.size() - from <= PATTERN_WINDOW ? line.size() : from + PATTERN_WINDOW;
        const bool lastWindow = end == line.size();
        if (!pattern.re.Match(text, from, end, RE2::UNANCHORED, &match, 1)) {
            if (lastWindow) return false;
            from += PATTERN_STEP;
            continue;
        }
        const auto index = std::size_t(match.data() - line.data());
        // A match that begins late in a window had less room than the step
        // promises: it is looked for again in a window of its own.
        if (!lastWindow && index >= from + PATTERN_STEP) {
            from = index;
            continue;
        }
        if (match.empty()) {
            from = index + 1;
            continue;
        }
        if (hit) *hit = {index, match.size()};
        return true;
    }
    return false;
}
