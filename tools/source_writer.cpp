#include "tools/source_writer.h"

#include "helpfile/code_page_437.h"
#include "tools/markup_bytes.h"
#include "tools/colour_names.h"
#include "tools/manual_image.h"
#include "tools/source_parser.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace markup;

// Bytes that can stand in a link target or anchor name written in the
// readable form: none that would end the span or the line.
constexpr bool breaksName(unsigned char b) {
    return b == ESC || b == DLE || b == STX || b == GS || b == ETB || b == CR || b == LF;
}

std::string hexEscape(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", b);
    return text;
}

std::string glyph(unsigned char b) {
    std::string out;
    appendUtf8(out, cp437Glyph(b));
    return out;
}

std::string colourSource(int colourClass) {
    for (const auto& colour : COLOUR_NAMES) {
        if (colour.colourClass == colourClass) {
            return "{" + std::string(colour.name) + "}";
        }
    }
    return "{" + std::to_string(colourClass) + "}";
}

// Writes the bytes of one page as source lines.
class PageEncoder {
public:
    explicit PageEncoder(bool rawOnly) : rawOnly_(rawOnly) {}

    std::string encode(std::string_view page);

private:
    void plainByte(std::string& out, unsigned char b, int next, bool inLinkText, bool atLineStart);
    std::size_t escapePair(std::string& out, std::string_view page, std::size_t i, bool inLinkText);
    std::optional<std::size_t> anchor(std::string_view page, std::size_t i);
    std::optional<std::size_t> link(std::string_view page, std::size_t i);
    std::optional<std::string> linkText(std::string_view text);

    bool rawOnly_;
    std::vector<std::string> lines_;
    std::string current_;
};

// One byte that is neither a line end nor the start of a pair or span.
// `next` is the byte after it, or -1.
void PageEncoder::plainByte(std::string& out, unsigned char b, int next, bool inLinkText, bool atLineStart) {
    if (b == '\\' || b == '{' || (b == '@' && atLineStart) || (b == ']' && inLinkText) ||
        (b == '[' && (next == '[' || next == DLE))) {
        out += '\\';
        out += static_cast<char>(b);
    } else if (b == TAB) {
        out += "\\t";
    } else if (b >= 32 && b < 127) {
        out += static_cast<char>(b);
    } else if (rawOnly_ || b == 0 || b == 255 || isMarkupByte(b)) {
        out += hexEscape(b);
    } else {
        out += glyph(b);
    }
}

// The pair that a 27 at `i` begins; returns the number of bytes taken.
std::size_t PageEncoder::escapePair(std::string& out, std::string_view page, std::size_t i, bool inLinkText) {
    if (i + 1 >= page.size()) {
        out += hexEscape(ESC);
        return 1;
    }
    const auto b = static_cast<unsigned char>(page[i + 1]);
    // "←" before an LF is refused by the reader (the viewer joins the lines
    // there), so those bytes are written raw.
    const bool beforeLineEnd = i + 2 < page.size() && static_cast<unsigned char>(page[i + 2]) == LF;
    if (!rawOnly_ && b < 128 && isMarkupByte(b) && !(b == ESC && beforeLineEnd)) {
        out += glyph(b);  // a character that shows a markup byte
    } else if (!rawOnly_ && b >= COLOUR_PAIR_BASE && b < COLOUR_PAIR_BASE + COLOUR_CLASS_COUNT) {
        out += colourSource(b - COLOUR_PAIR_BASE);
    } else if (b < 128 && !isMarkupByte(b)) {
        out += hexEscape(ESC);
        const int next = i + 2 < page.size() ? static_cast<unsigned char>(page[i + 2]) : -1;
        plainByte(out, b, next, inLinkText, false);
    } else {
        out += hexEscape(ESC) + hexEscape(b);
    }
    return 2;
}

// DLE GS name ETB at `i`, as "{#name}"; the position after the ETB.
std::optional<std::size_t> PageEncoder::anchor(std::string_view page, std::size_t i) {
    if (i + 1 >= page.size() || static_cast<unsigned char>(page[i + 1]) != GS) {
        return std::nullopt;
    }
    std::size_t end = i + 2;
    while (end < page.size() && !breaksName(static_cast<unsigned char>(page[end]))) ++end;
    if (end >= page.size() || static_cast<unsigned char>(page[end]) != ETB || end == i + 2) {
        return std::nullopt;
    }
    current_ += "{#" + nameSource(page.substr(i + 2, end - i - 2), NameContext::Anchor) + "}";
    return end + 1;
}

// The shown text of a link, or nothing when it holds a byte that the
// readable form cannot carry (a span byte or a line end of its own).
std::optional<std::string> PageEncoder::linkText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == ESC) {
            if (i + 1 >= text.size()) return std::nullopt;
            i += escapePair(out, text, i, true);
        } else if (breaksName(b)) {
            return std::nullopt;
        } else {
            const int next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : -1;
            plainByte(out, b, next, true, false);
            ++i;
        }
    }
    return out;
}

// DLE target STX text ETB at `i`, as "[[target|text]]"; the position after
// the ETB.
std::optional<std::size_t> PageEncoder::link(std::string_view page, std::size_t i) {
    std::size_t stx = i + 1;
    while (stx < page.size() && !breaksName(static_cast<unsigned char>(page[stx]))) ++stx;
    if (stx >= page.size() || static_cast<unsigned char>(page[stx]) != STX || stx == i + 1) {
        return std::nullopt;
    }
    // The link text ends at the first ETB that is not the second byte of a
    // pair.
    std::size_t etb = stx + 1;
    while (etb < page.size() && static_cast<unsigned char>(page[etb]) != ETB) {
        etb += static_cast<unsigned char>(page[etb]) == ESC ? 2 : 1;
    }
    if (etb >= page.size()) {
        return std::nullopt;
    }
    const std::string_view target = page.substr(i + 1, stx - i - 1);
    const std::string_view text = page.substr(stx + 1, etb - stx - 1);
    const std::optional<std::string> shown = linkText(text);
    if (!shown) {
        return std::nullopt;
    }
    current_ += "[[" + nameSource(target, NameContext::LinkTarget);
    if (text != target) {
        current_ += "|" + *shown;
    }
    current_ += "]]";
    return etb + 1;
}

std::string PageEncoder::encode(std::string_view page) {
    bool endsWithLineEnd = false;
    for (std::size_t i = 0; i < page.size();) {
        const auto b = static_cast<unsigned char>(page[i]);
        endsWithLineEnd = false;
        if (b == LF) {
            lines_.push_back(std::move(current_));
            current_.clear();
            endsWithLineEnd = true;
            ++i;
        } else if (b == ESC) {
            i += escapePair(current_, page, i, false);
        } else if (b == DLE && !rawOnly_) {
            std::optional<std::size_t> after = anchor(page, i);
            if (!after) after = link(page, i);
            if (after) {
                i = *after;
            } else {
                current_ += hexEscape(DLE);
                ++i;
            }
        } else {
            const int next = i + 1 < page.size() ? static_cast<unsigned char>(page[i + 1]) : -1;
            plainByte(current_, b, next, false, current_.empty());
            ++i;
        }
    }
    if (!page.empty() && !endsWithLineEnd) {
        lines_.push_back(current_ + "\\");  // no line end after the last line
    }
    // The reader drops empty lines at the end of a page and editors drop
    // spaces at the end of a line: "\&" keeps both.
    for (auto line = lines_.rbegin(); line != lines_.rend() && line->empty(); ++line) {
        *line = "\\&";
    }
    std::string out;
    for (auto& line : lines_) {
        if (line.ends_with(' ')) line += "\\&";
        out += line;
        out += '\n';
    }
    return out;
}

// Whether the entries can be written as "@page NAME" and "@alias NAME"
// lines: each page's names follow one another and the pages come in the
// order of their first names.
bool hasPlainLayout(const HelpFileImage& image) {
    int next = 0;
    for (const auto& entry : image.entries) {
        if (entry.page == next) {
            ++next;
        } else if (entry.page != next - 1) {
            return false;
        }
    }
    return next == static_cast<int>(image.pages.size());
}

std::string writeImage(const HelpFileImage& image, std::string_view comment, const std::vector<bool>& rawPages) {
    std::string out(comment);
    const bool plain = hasPlainLayout(image);
    std::size_t entry = 0;
    for (std::size_t page = 0; page < image.pages.size(); ++page) {
        if (!out.empty()) out += '\n';
        if (!plain) {
            out += "@page\n";
        }
        for (bool first = true;
             plain && entry < image.entries.size() && image.entries[entry].page == static_cast<int>(page);
             ++entry, first = false) {
            out += first ? "@page " : "@alias ";
            out += nameSource(image.entries[entry].name, NameContext::Directive) + "\n";
        }
        out += PageEncoder(rawPages[page]).encode(image.pages[page]);
    }
    if (!plain) {
        out += '\n';
        for (const auto& e : image.entries) {
            out += "@entry " + std::to_string(e.page + 1) + " " + nameSource(e.name, NameContext::Directive) + "\n";
        }
    }
    return out;
}

}  // namespace

std::string nameSource(std::string_view name, NameContext context) {
    if (name.empty()) {
        return "\\&";
    }
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        const bool edge = i == 0 || i + 1 == name.size();
        if (b == '\\' || (context == NameContext::LinkTarget && (b == '|' || b == ']')) ||
            (context == NameContext::Anchor && b == '}')) {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == ' ' && edge && context == NameContext::Directive) {
            out += hexEscape(b);  // a directive drops spaces around its name
        } else if (b >= 32 && b < 127) {
            out += static_cast<char>(b);
        } else if (b < 32 || b == 127 || b == 255) {
            out += hexEscape(b);
        } else {
            out += glyph(b);
        }
    }
    return out;
}

std::string pageSource(std::string_view bytes, bool rawOnly) { return PageEncoder(rawOnly).encode(bytes); }

int imageSource(const HelpFileImage& image, std::string_view comment, std::string* out) {
    std::vector<bool> rawPages(image.pages.size(), false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string text = writeImage(image, comment, rawPages);
        std::vector<Diagnostic> diagnostics;
        std::vector<SourceFile> files;
        files.push_back(parsePageSource("extract", text, diagnostics));
        HelpFileImage again;
        assembleImage(files, &again, diagnostics);
        bool same = diagnostics.empty() && again.pages.size() == image.pages.size() &&
                    again.entries.size() == image.entries.size();
        for (std::size_t i = 0; same && i < image.entries.size(); ++i) {
            same = again.entries[i].name == image.entries[i].name && again.entries[i].page == image.entries[i].page;
        }
        bool allPagesSame = true;
        for (std::size_t i = 0; same && i < image.pages.size(); ++i) {
            if (again.pages[i] != image.pages[i]) {
                rawPages[i] = true;
                allPagesSame = false;
            }
        }
        if (same && allPagesSame) {
            *out = std::move(text);
            return 1;
        }
        if (!same) {
            break;  // names or layout: no fallback would change them
        }
    }
    return 0;
}
