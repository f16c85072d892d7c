/*
 * Turns the UTF-8 text of one source into pages of encoded bytes, index entries and diagnostics.
 * The text is split into lines; directives are carried out at once, while other lines wait until
 * their page ends and are then encoded together. Encoding walks a line with a cursor and hands
 * escapes, braces, links and plain characters to separate methods, which append bytes and count
 * display columns. These methods share the current page, the open page line and the place of the
 * last "←", so a page must be begun before content is encoded. Errors are collected and reading
 * goes on.
 */
#include "tools/source_parser.h"

#include "helpfile/ascii_case.h"
#include "helpfile/code_page_437.h"
#include "tools/markup_bytes.h"
#include "tools/colour_names.h"

#include <charconv>
#include <cstdio>

namespace {

using namespace markup;

// The characters that "\" takes literally.
constexpr std::string_view LITERAL_ESCAPES = "\\{}[]|@";

// Content puts an ESC before a character whose byte is a markup byte, so that it is shown; Name
// stores the bare byte, for targets, anchors and index names.
enum class Mode { Content, Name };

// What ended a run of name text inside a line.
enum class Stop { EndOfLine, Brace, Bar, CloseLink };

// Gives -1 for anything but a hexadecimal digit, including the '\0' that Cursor::peek returns past
// the end of a line.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tries the names first, in any letter case, then a decimal number that must fill the whole token.
// "12" gives 12, while "12x" stops early at the "x" and gives -1, as do an empty token, "-1" and a
// number of COLOUR_CLASS_COUNT or more.
int colourClassOf(std::string_view token) {
    for (const auto& colour : COLOUR_NAMES) {
        if (asciiEqualNoCase(token, colour.name)) {
            return colour.colourClass;
        }
    }
    int number = -1;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    if (error != std::errc() || end != token.data() + token.size() || number < 0 || number >= COLOUR_CLASS_COUNT) {
        return -1;
    }
    return number;
}

// Used only in the message for an unknown colour. The number range is written out here, so it has
// to be kept in step with COLOUR_CLASS_COUNT, which colourClassOf checks against.
std::string colourNameList() {
    std::string list;
    for (const auto& colour : COLOUR_NAMES) {
        list += std::string(colour.name) + ", ";
    }
    return list + "or a number from 0 to 15";
}

// Display columns of a raw byte written with "\x", by the viewer's column
// rules; the pairs that "\x1b" may begin are not followed, so this is an
// estimate that only the width warning uses.
int rawByteColumns(unsigned char b) {
    if (b == TAB) return 3;
    if (b == ESC || b == DLE || b == STX || b == GS || b == ETB) return 0;
    return 1;
}

// Reads one source and is good for one parse call, because parse moves file_ out at its end. The
// diagnostics vector belongs to the caller and is held by reference.
class SourceParser {
public:
    SourceParser(std::string_view path, std::vector<Diagnostic>& diagnostics) : diagnostics_(diagnostics) {
        file_.path = std::string(path);
    }

    SourceFile parse(std::string_view text);

private:
    // A content line waiting for its page to end. The text is a view into the string given to
    // parse, so that string must stay alive until parse returns.
    struct PendingLine {
        std::string_view text;
        int number;
    };

    // One line being read: its text, the byte position and the column of
    // the character there.
    struct Cursor {
        // The byte position and the column part ways at characters outside ASCII: pos counts bytes
        // from 0, column counts characters from 1, for use in messages.
        std::string_view text;
        std::size_t pos = 0;
        int column = 1;
        int line = 0;

        bool atEnd() const { return pos >= text.size(); }
        // Past the end this gives '\0', so callers can look ahead without a bounds check. A NUL
        // byte in the text looks the same, which is why loops over a line test atEnd instead.
        char peek(std::size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
        bool startsWith(std::string_view s) const { return text.substr(pos).starts_with(s); }
        SourceLocation here() const { return {line, column}; }
        // Steps over `count` ASCII characters.
        void skip(int count) {
            pos += count;
            column += count;
        }
    };

    // Records the error without stopping the parse. A SourceFile is returned even after errors, so
    // a caller has to look at the diagnostics before using it.
    void error(SourceLocation where, std::string message) {
        diagnostics_.push_back({file_.path, where, Severity::Error, std::move(message)});
    }

    void directive(std::string_view line, int number);
    void startPage(SourceLocation where);
    void finishPage();
    void addEntry(std::string name, SourceLocation where, int localPage, int pageNumber);
    std::string nameAfter(Cursor& cursor, SourceLocation& where);

    void contentLine(std::string_view text, int number);
    void startPageLine(int number);
    void endPageLine();
    void shown(std::string& out, std::string_view bytes, int columns);

    bool escape(Cursor& cursor, Mode mode, std::string& out, int& columns);
    void character(Cursor& cursor, Mode mode, std::string& out, int& columns);
    Stop nameText(Cursor& cursor, std::string& out, bool inLink);
    void brace(Cursor& cursor, std::string& out, bool inLink);
    void link(Cursor& cursor);

    std::vector<Diagnostic>& diagnostics_;
    SourceFile file_;
    // Points into file_.pages and is null while no page is open. Adding a page can move the
    // vector's elements, so finishPage clears this before startPage adds one.
    SourcePage* page_ = nullptr;
    std::vector<PendingLine> pending_;
    // Start and width of the page line being built. One page line can span several source lines
    // joined by "\", so this state outlives a single contentLine call.
    SourceLocation pageLineStart_;
    int pageLineColumns_ = 0;
    bool pageLineOpen_ = false;
    // Where the last "←" stored in the page text ends, and where it was
    // written: the viewer takes a line end right after a 27 as the second
    // byte of a pair, so "←" (27 27) must not be followed by the LF.
    std::size_t escapeGlyphEnd_ = 0;
    SourceLocation escapeGlyphAt_;
};

SourceFile SourceParser::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);  // a byte-order mark some editors write
    }
    int number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF takes all the remaining text; a final LF does not produce an
        // extra empty line after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);  // sources saved with CR LF line ends
        }
        // Tested on the raw line, even when the line before ended in "\". An "@#" comment between
        // two joined lines therefore drops out and the join still holds.
        if (line.starts_with('@')) {
            directive(line, number);
        } else if (page_) {
            // Encoding waits because only the end of the page shows which empty lines are trailing
            // ones. As a result, errors in a page's content are reported after those of directives
            // that stand between its lines.
            pending_.push_back({line, number});
        } else if (!line.empty()) {
            error({number, 1}, "text before the first @page line");
        }
    }
    finishPage();
    return std::move(file_);
}

void SourceParser::directive(std::string_view line, int number) {
    if (line.starts_with("@#")) {
        return;
    }
    std::size_t wordEnd = line.find(' ');
    std::string_view word = line.substr(1, wordEnd == std::string_view::npos ? std::string_view::npos : wordEnd - 1);
    // Places the cursor just after the directive word. For "@page Intro" the word has 4
    // characters, so pos is 5 and the column is 6, both meaning the space.
    Cursor cursor{line, 1 + word.size(), static_cast<int>(2 + word.size()), number};
    if (word == "page") {
        startPage({number, 1});
        std::string_view rest = line.substr(cursor.pos);
        // Nothing but spaces after the word means a page without a name. "@page \&" is not blank,
        // so it does add an entry, whose name is empty.
        if (rest.find_first_not_of(' ') != std::string_view::npos) {
            SourceLocation where;
            std::string name = nameAfter(cursor, where);
            // The page is given by its index within this source, counted from 0; the page number
            // of 0 is unused here. An @entry line does the reverse, with -1 as the index and a
            // number from 1.
            addEntry(std::move(name), where, static_cast<int>(file_.pages.size()) - 1, 0);
        }
    } else if (word == "alias") {
        if (!page_) {
            error({number, 1}, "@alias before the first @page line");
        } else if (line.substr(cursor.pos).find_first_not_of(' ') == std::string_view::npos) {
            error({number, 1}, "@alias needs a name");
        } else {
            SourceLocation where;
            std::string name = nameAfter(cursor, where);
            addEntry(std::move(name), where, static_cast<int>(file_.pages.size()) - 1, 0);
        }
    } else if (word == "entry") {
        while (cursor.peek() == ' ') cursor.skip(1);
        std::size_t digits = cursor.pos;
        while (cursor.peek() >= '0' && cursor.peek() <= '9') cursor.skip(1);
        int pageNumber = 0;
        // A number too large for int leaves pageNumber at 0, so the test for less than 1 refuses
        // it too. The upper limit cannot be checked here, since the number counts pages over all
        // sources.
        std::from_chars(line.data() + digits, line.data() + cursor.pos, pageNumber);
        if (cursor.pos == digits || pageNumber < 1 || cursor.peek() != ' ') {
            error({number, static_cast<int>(digits) + 1},
                  "@entry needs a page number (from 1) and a name: @entry N NAME");
            return;
        }
        SourceLocation where;
        std::string name = nameAfter(cursor, where);
        addEntry(std::move(name), where, -1, pageNumber);
    } else {
        error({number, 1}, "unknown directive '@" + std::string(word) + "' (write \\@ to begin a page line with @)");
    }
}

// The name that fills the rest of a directive line, without the spaces
// around it; "\x20" keeps a space that belongs to the name.
std::string SourceParser::nameAfter(Cursor& cursor, SourceLocation& where) {
    while (cursor.peek() == ' ') cursor.skip(1);
    where = cursor.here();
    // Spaces are trimmed from the raw text before escapes are decoded, which is what lets an
    // escaped space survive: "Foo\x20  " is cut to "Foo\x20" and then gives "Foo" with one space
    // after it.
    std::string_view text = cursor.text;
    while (text.size() > cursor.pos && text.back() == ' ') text.remove_suffix(1);
    cursor.text = text;
    std::string name;
    int columns = 0;
    while (!cursor.atEnd()) {
        if (cursor.peek() == '\\') {
            // escape needs a character after the backslash, so a backslash at the end is caught
            // here first.
            if (cursor.pos + 1 == cursor.text.size()) {
                error(cursor.here(), "a name cannot go on to the next line");
                break;
            }
            escape(cursor, Mode::Name, name, columns);
        } else {
            character(cursor, Mode::Name, name, columns);
        }
    }
    return name;
}

void SourceParser::startPage(SourceLocation where) {
    // Must come first: the pending lines belong to the page that page_ still points to, and they
    // would otherwise be encoded into the new one.
    finishPage();
    file_.pages.push_back({});
    page_ = &file_.pages.back();
    // The stored position counts bytes of one page. Left over from the page before, it could match
    // the size of the new page by chance and raise a false error.
    escapeGlyphEnd_ = 0;
    page_->where = where;
}

void SourceParser::addEntry(std::string name, SourceLocation where, int localPage, int pageNumber) {
    file_.entries.push_back({std::move(name), where, localPage, pageNumber});
}

// Encodes the lines gathered for the page begun last.  Empty lines at its
// end are dropped: they are there to set pages apart in the source.
void SourceParser::finishPage() {
    if (!page_) {
        return;
    }
    // Only lines without a single character are dropped. A line holding "\&" stays and is stored
    // as an empty line, which the source writer uses to keep empty lines at the end of a page.
    while (!pending_.empty() && pending_.back().text.empty()) {
        pending_.pop_back();
    }
    for (const auto& line : pending_) {
        contentLine(line.text, line.number);
    }
    if (pageLineOpen_) {
        endPageLine();  // the last line went on with "\": no LF is stored
    }
    pending_.clear();
    page_ = nullptr;
}

void SourceParser::startPageLine(int number) {
    // Does nothing while a line is still open, so joined source lines are measured as one. "ab\"
    // followed by "cd" gives a single width of 4, placed at the line with "ab".
    if (!pageLineOpen_) {
        pageLineOpen_ = true;
        pageLineStart_ = {number, 1};
        pageLineColumns_ = 0;
    }
}

void SourceParser::endPageLine() {
    page_->lineWidths.push_back({pageLineStart_, pageLineColumns_});
    pageLineOpen_ = false;
}

// Appends bytes together with the columns they take up; markup bytes and link targets are added to
// the page directly, as they have no width.
void SourceParser::shown(std::string& out, std::string_view bytes, int columns) {
    out += bytes;
    pageLineColumns_ += columns;
}

void SourceParser::contentLine(std::string_view text, int number) {
    startPageLine(number);
    Cursor cursor{text, 0, 1, number};
    std::string& out = page_->bytes;
    bool continued = false;
    while (!cursor.atEnd()) {
        const char c = cursor.peek();
        // This test has to come before the general one for a backslash, because escape expects a
        // character after it. Without an LF and without endPageLine, the next source line adds to
        // the same page line.
        if (c == '\\' && cursor.pos + 1 == text.size()) {
            continued = true;
            break;
        }
        if (c == '\\') {
            int columns = 0;
            std::size_t before = out.size();
            escape(cursor, Mode::Content, out, columns);
            // A raw CR or LF is a line end for the viewer: the width of the
            // page line it ends is recorded there.
            for (std::size_t i = before; i < out.size(); ++i) {
                if (out[i] == CR || out[i] == LF) {
                    endPageLine();
                    startPageLine(number);
                }
            }
            pageLineColumns_ += columns;
        } else if (c == '{') {
            brace(cursor, out, false);
        } else if (cursor.startsWith("[[")) {
            link(cursor);
        } else {
            int columns = 0;
            const SourceLocation where = cursor.here();
            const std::size_t before = out.size();
            character(cursor, Mode::Content, out, columns);
            pageLineColumns_ += columns;
            // A plain character adds two bytes only when it needed an ESC in front, so this picks
            // out "←" itself. The same bytes written as "\x1b\x1b" go through escape and are not
            // noted, which leaves a way to store them before an LF.
            if (out.size() == before + 2 && out.ends_with("\x1b\x1b")) {
                escapeGlyphEnd_ = out.size();
                escapeGlyphAt_ = where;
            }
        }
    }
    if (!continued) {
        // Compares positions in the page, not in the line, so "←\" followed by an empty line is
        // caught as well. "\&" adds no byte and does not separate the two; 0 means no "←" has been
        // stored.
        if (escapeGlyphEnd_ != 0 && escapeGlyphEnd_ == out.size()) {
            error(escapeGlyphAt_,
                  "'←' at the end of a line joins the next line to it in the viewer, "
                  "which reads the line end as a character: write {text} after it");
        }
        out += static_cast<char>(LF);
        endPageLine();
    }
}

// One "\" sequence; the cursor stands on the backslash, which is not the
// last character of the line.  Returns 0 after an error.
bool SourceParser::escape(Cursor& cursor, Mode mode, std::string& out, int& columns) {
    // Taken before the cursor moves, so that a message points at the backslash.
    const SourceLocation where = cursor.here();
    const char c = cursor.peek(1);
    if (LITERAL_ESCAPES.find(c) != std::string_view::npos && c != '\0') {
        out += c;
        columns += 1;
        cursor.skip(2);
        return true;
    }
    if (c == '&') {
        cursor.skip(2);
        return true;
    }
    if (c == 't') {
        out += static_cast<char>(TAB);
        columns += mode == Mode::Content ? 3 : 0;
        cursor.skip(2);
        return true;
    }
    if (c == 'x') {
        const int high = hexValue(cursor.peek(2));
        // The second digit is read only if the first is valid. For "\x1b" the values are 1 and 11,
        // giving 1 * 16 + 11 = 27. After an error only "\x" is skipped, and what follows is read
        // as ordinary text.
        const int low = high < 0 ? -1 : hexValue(cursor.peek(3));
        if (low < 0) {
            error(where, "\\x needs two hexadecimal digits, as in \\x1b");
            cursor.skip(2);
            return false;
        }
        const auto byte = static_cast<unsigned char>(high * 16 + low);
        // No ESC is put in front, even in Content mode: a raw markup byte acts as markup, whereas
        // the character that shows it goes through character and becomes a pair.
        out += static_cast<char>(byte);
        columns += rawByteColumns(byte);
        cursor.skip(4);
        return true;
    }
    // Step over the whole character after the backslash, so that the
    // message can show it and the cursor stays on a character boundary.
    const Utf8Char next = decodeUtf8(cursor.text, cursor.pos + 1);
    std::string shownAs(cursor.text.substr(cursor.pos, 1 + next.length));
    error(where, "unknown escape '" + shownAs + "' (escapes: \\\\ \\{ \\} \\[ \\] \\| \\@ \\& \\t \\xHH)");
    cursor.pos += 1 + next.length;
    // Two characters, the backslash and the one after it, however many bytes the second takes.
    cursor.column += 2;
    return false;
}

// One character that stands for itself.
void SourceParser::character(Cursor& cursor, Mode mode, std::string& out, int& columns) {
    const SourceLocation where = cursor.here();
    const Utf8Char c = decodeUtf8(cursor.text, cursor.pos);
    // The cursor moves before any check can return, since callers loop until the end of the line
    // and would otherwise meet the same bad character again. This relies on a length of at least 1
    // for invalid bytes too.
    cursor.pos += c.length;
    cursor.column += 1;
    if (!c.valid) {
        error(where, "invalid UTF-8");
        return;
    }
    if (c.value == U'\t') {
        error(where,
              "TAB character: the viewer shows a TAB as three blanks, so write spaces, "
              "or \\t for that");
        return;
    }
    const int byte = cp437ByteOf(c.value);
    if (byte < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.value));
        if (c.value < 0x20 || c.value == 0x7F) {
            error(where, std::string("control character ") + code + " (write \\xHH for a raw byte)");
        } else {
            error(where, std::string("character ") + code + " '" +
                             std::string(cursor.text.substr(cursor.pos - c.length, c.length)) +
                             "' has no code page 437 form");
        }
        return;
    }
    // The viewer shows the second byte of such a pair as a character, so two bytes count as one
    // column. "←" is byte 27 and is stored as 27 27.
    if (mode == Mode::Content && isMarkupByte(static_cast<unsigned char>(byte))) {
        out += static_cast<char>(ESC);
    }
    out += static_cast<char>(byte);
    columns += 1;
}

// Name text inside a line: an anchor name up to "}", or a link target up to
// "|" or "]]".  Characters stand for their bytes; no literal pairs.
Stop SourceParser::nameText(Cursor& cursor, std::string& out, bool inLink) {
    int columns = 0;
    while (!cursor.atEnd()) {
        if (!inLink && cursor.peek() == '}') {
            cursor.skip(1);
            return Stop::Brace;
        }
        if (inLink && cursor.peek() == '|') {
            cursor.skip(1);
            return Stop::Bar;
        }
        if (inLink && cursor.startsWith("]]")) {
            cursor.skip(2);
            return Stop::CloseLink;
        }
        if (cursor.peek() == '\\') {
            if (cursor.pos + 1 == cursor.text.size()) {
                cursor.skip(1);
                break;
            }
            escape(cursor, Mode::Name, out, columns);
        } else {
            character(cursor, Mode::Name, out, columns);
        }
    }
    return Stop::EndOfLine;
}

// "{#name}" or "{colour}"; the cursor stands on the "{".
void SourceParser::brace(Cursor& cursor, std::string& out, bool inLink) {
    const SourceLocation where = cursor.here();
    cursor.skip(1);
    if (cursor.peek() == '#') {
        cursor.skip(1);
        std::string name;
        if (nameText(cursor, name, false) != Stop::Brace) {
            error(where, "'{' is not closed on its line (write \\{ for a brace)");
            return;
        }
        // Link text ends at the first ETB outside a pair, so the ETB that closes an anchor would
        // cut the link short. The check comes after the name is read, which leaves the cursor
        // behind the "}".
        if (inLink) {
            error(where, "an anchor cannot stand inside a link");
            return;
        }
        if (name.empty()) {
            error(where, "anchor without a name: write {#name}");
            return;
        }
        out += static_cast<char>(DLE);
        out += static_cast<char>(GS);
        // The name is copied into the page before it is moved into the anchor list; the two steps
        // cannot change places.
        out += name;
        out += static_cast<char>(ETB);
        page_->anchors.push_back({std::move(name), where});
        return;
    }
    // Searches the raw text, so escapes have no meaning in a colour. If no "}" follows, the rest
    // of the line is skipped; inside a link this also makes link report that it is not closed.
    const std::size_t close = cursor.text.find('}', cursor.pos);
    if (close == std::string_view::npos) {
        error(where, "'{' is not closed on its line (write \\{ for a brace)");
        cursor.pos = cursor.text.size();
        return;
    }
    const std::string_view token = cursor.text.substr(cursor.pos, close - cursor.pos);
    cursor.skip(static_cast<int>(close - cursor.pos) + 1);
    const int colourClass = colourClassOf(token);
    if (colourClass < 0) {
        error(where,
              "unknown colour '" + std::string(token) + "': use " + colourNameList() + " (write \\{ for a brace)");
        return;
    }
    // The pair goes to the caller's string, either the page or a link's text, and adds no columns.
    out += static_cast<char>(ESC);
    out += static_cast<char>(COLOUR_PAIR_BASE + colourClass);
}

// "[[target]]" or "[[target|text]]"; the cursor stands on the "[[".
void SourceParser::link(Cursor& cursor) {
    const SourceLocation where = cursor.here();
    cursor.skip(2);
    std::string target;
    const Stop stop = nameText(cursor, target, true);
    if (stop == Stop::EndOfLine) {
        error(where,
              "link not closed on its line: a link cannot cross a line end "
              "(write \\[ for a bracket)");
        return;
    }
    // The text is built apart from the page, so a link that fails leaves no half-written span
    // behind.
    std::string text;
    int textColumns = 0;
    if (stop == Stop::CloseLink) {
        text = target;
        // nameText keeps no width, so the columns are counted here from the target's bytes, with 3
        // for a TAB.
        for (unsigned char b : target) textColumns += b == TAB ? 3 : 1;
    } else {
        bool closed = false;
        while (!cursor.atEnd()) {
            if (cursor.startsWith("]]")) {
                cursor.skip(2);
                closed = true;
                break;
            }
            const char c = cursor.peek();
            if (c == '\\' && cursor.pos + 1 == cursor.text.size()) {
                cursor.skip(1);
                break;
            }
            if (c == '\\') {
                escape(cursor, Mode::Content, text, textColumns);
            } else if (c == '{') {
                brace(cursor, text, true);
            } else if (cursor.startsWith("[[")) {
                error(cursor.here(), "a link cannot hold another link (write \\[ for a bracket)");
                // Only the inner "[[" is skipped, so the next "]]" closes the outer link:
                // "[[a|b[[c]]" gives one error and the text "bc".
                cursor.skip(2);
            } else {
                character(cursor, Mode::Content, text, textColumns);
            }
        }
        if (!closed) {
            error(where,
                  "link not closed on its line: a link cannot cross a line end "
                  "(write \\] for a bracket)");
            return;
        }
    }
    // Checked once the whole link has been read, so that its text is not taken for page content
    // after the error.
    if (target.empty()) {
        error(where, "link without a target: write [[Target|text]]");
        return;
    }
    std::string& out = page_->bytes;
    // The span is DLE, target, STX, text, ETB. Only the text counts towards the width of the line,
    // and the target is moved into the link list after it has been copied here.
    out += static_cast<char>(DLE);
    out += target;
    out += static_cast<char>(STX);
    shown(out, text, textColumns);
    out += static_cast<char>(ETB);
    page_->links.push_back({std::move(target), where});
}

}  // namespace

// Each call makes a new parser, so no page, pending line or "←" position carries over from one
// source to the next.
SourceFile parsePageSource(std::string_view path, std::string_view text, std::vector<Diagnostic>& diagnostics) {
    return SourceParser(path, diagnostics).parse(text);
}
