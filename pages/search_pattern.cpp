#include "pages/search_pattern.h"

#include <re2/re2.h>

#include <algorithm>

struct CompiledPattern {
    explicit CompiledPattern(std::string_view pattern, const RE2::Options& options)
        : re(re2::StringPiece(pattern.data(), pattern.size()), options) {}
    RE2 re;
    // The same pattern over many lines at once, ^ and $ at each line feed:
    // every match of `re` in a line is one of its matches in the lines
    // joined by line feeds, so where it finds nothing no line holds a
    // match.  Null where that does not hold: \A and \z stand at the ends
    // of a line but of the joined text only, and a flag group could turn
    // the line mode off.
    std::unique_ptr<RE2> joined;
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

// Why a pattern did not compile, in words that fit the find bar; the
// engine's fragment follows where it is short and tells more than the
// pattern in the field does.
struct ErrorWords {
    RE2::ErrorCode code;
    const char* words;
    bool withFragment;
};

constexpr ErrorWords ERROR_WORDS[] = {
    {RE2::ErrorBadEscape, "bad escape", true},
    {RE2::ErrorBadCharClass, "bad class", true},
    {RE2::ErrorBadCharRange, "bad class range", true},
    {RE2::ErrorMissingBracket, "missing ]", false},
    {RE2::ErrorMissingParen, "missing )", false},
    {RE2::ErrorUnexpectedParen, "unmatched )", false},
    {RE2::ErrorTrailingBackslash, "trailing \\", false},
    {RE2::ErrorRepeatArgument, "nothing to repeat", true},
    {RE2::ErrorRepeatSize, "repeat count over 1000", false},
    {RE2::ErrorRepeatOp, "bad repeat", true},
    {RE2::ErrorBadPerlOp, "bad group", true},
    {RE2::ErrorBadNamedCapture, "bad group name", true},
    {RE2::ErrorPatternTooLarge, "expression too large", false},
};

std::string errorText(const RE2& re) {
    const auto* found = std::find_if(std::begin(ERROR_WORDS), std::end(ERROR_WORDS),
                                     [&re](const ErrorWords& w) { return w.code == re.error_code(); });
    if (found == std::end(ERROR_WORDS)) return re.error();
    std::string text = found->words;
    if (found->withFragment && !re.error_arg().empty()) text += ": " + re.error_arg();
    return text;
}

}  // namespace

PatternPtr compilePattern(std::string_view pattern, std::string* error) {
    auto compiled = std::make_shared<CompiledPattern>(pattern, patternOptions());
    if (!compiled->re.ok()) {
        if (error) *error = errorText(compiled->re);
        return nullptr;
    }
    if (error) error->clear();
    const bool lineBound = pattern.find("\\A") != std::string_view::npos ||
                           pattern.find("\\z") != std::string_view::npos ||
                           pattern.find("(?") != std::string_view::npos;
    if (!lineBound) {
        auto joined = std::make_unique<RE2>("(?m)" + std::string(pattern), patternOptions());
        if (joined->ok()) compiled->joined = std::move(joined);
    }
    return compiled;
}

bool patternMayMatch(const CompiledPattern& pattern, std::string_view lines) {
    if (pattern.joined == nullptr) return true;
    // No place asked for: the engine stops at the first match it reaches.
    return pattern.joined->Match(re2::StringPiece(lines.data(), lines.size()), 0, lines.size(), RE2::UNANCHORED,
                                 nullptr, 0);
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
