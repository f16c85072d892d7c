/*
 * Checks a set of sources already read into memory and appends a diagnostic for each problem it
 * finds. checkSources makes a SourceChecker for one run, which first gathers the usable page names
 * into names_, then looks for pages that no entry names, and last goes through each page's links,
 * anchors and line widths. Link checks need names_ to be complete, because a link may lead to a
 * page of a later file. Page names are shared by all files, while anchors are looked up only
 * within their own page.
 */
#include "tools/source_check.h"

#include "helpfile/ascii_case.h"
#include "helpfile/path_text.h"
#include "tools/manual_image.h"
#include "tools/source_writer.h"

#include <string_view>
#include <unordered_map>

namespace {

// A name the index holds, with where it was defined.
struct DefinedName {
    // The view and both pointers refer into the caller's sources, so these must stay unmoved and
    // unchanged while names_ is in use.
    std::string_view name;
    const SourceFile* file;
    const SourceEntry* entry;
};

class SourceChecker {
public:
    SourceChecker(const std::vector<SourceFile>& files, const FileExists& fileExists,
                  std::vector<Diagnostic>& diagnostics)
        : files_(files), fileExists_(fileExists), diagnostics_(diagnostics) {}

    void run();

private:
    void report(const SourceFile& file, SourceLocation where, Severity severity, std::string message) {
        diagnostics_.push_back({file.path, where, severity, std::move(message)});
    }
    void checkNames();
    void checkUnnamedPages();
    void checkLink(const SourceFile& file, const SourcePage& page, const SourceLink& link);
    void checkAnchors(const SourceFile& file, const SourcePage& page);
    void checkWidths(const SourceFile& file, const SourcePage& page);
    bool pageExists(std::string_view name) const;
    const std::unordered_map<std::string, int>& anchorLines(const SourcePage& page);

    const std::vector<SourceFile>& files_;
    const FileExists& fileExists_;
    std::vector<Diagnostic>& diagnostics_;
    // Keyed by the name with A to Z folded to a to z, the viewer's match.
    std::unordered_map<std::string, DefinedName> names_;
    // The page anchorLines_ was built for, known by its address; null until the first lookup, so
    // that one always builds.
    const SourcePage* anchorsOf_ = nullptr;
    std::unordered_map<std::string, int> anchorLines_;
};

std::string quoted(std::string_view name, NameContext context = NameContext::LinkTarget) {
    return "'" + nameSource(name, context) + "'";
}

// What in a name keeps a link from naming it: a byte that would end the
// link's hidden target, or the line; "" when nothing does.
std::string nameFault(std::string_view name) {
    for (unsigned char b : name) {
        switch (b) {
        case 0: return "a NUL byte, which ends a name in the help file";
        case 2:
        case 16:
        case 23:
        case 27:
        case 29: return "the markup byte " + std::to_string(b) + ", which no link can name";
        case 10:
        case 13: return "a line end, which no link can name";
        default: break;
        }
    }
    return "";
}

std::string directoryOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
    // The slash is kept so that a file name can be appended: "docs/a.src" gives "docs/", and
    // "a.src" gives "", which leaves the name relative to the current directory.
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void SourceChecker::run() {
    // Must come first: pageExists reads names_, which only this call fills.
    checkNames();
    checkUnnamedPages();
    for (const auto& file : files_) {
        for (const auto& page : file.pages) {
            for (const auto& link : page.links) checkLink(file, page, link);
            checkAnchors(file, page);
            checkWidths(file, page);
        }
    }
    // The test for emptiness also guards front(), which needs at least one file.
    if (!files_.empty() && !pageExists("DocToc")) {
        report(files_.front(), {1, 1}, Severity::Error,
               "no page is named DocToc: the viewer opens it first, and F2 goes there");
    }
}

void SourceChecker::checkNames() {
    for (const auto& file : files_) {
        for (const auto& entry : file.entries) {
            // Empty and faulty names are reported but not stored, so no link matches them and they
            // never count as the earlier definition of a later name.
            if (entry.name.empty()) {
                report(file, entry.where, Severity::Error, "empty page name");
                continue;
            }
            if (std::string fault = nameFault(entry.name); !fault.empty()) {
                report(file, entry.where, Severity::Error,
                       "page name " + quoted(entry.name, NameContext::Directive) + " holds " + fault);
                continue;
            }
            // try_emplace leaves an existing entry alone, so after "Intro", both "INTRO" and
            // "intro" are reported against the first.
            const auto [earlier, added] =
                names_.try_emplace(asciiLowered(entry.name), DefinedName{entry.name, &file, &entry});
            if (!added) {
                report(file, entry.where, Severity::Error,
                       "page name " + quoted(entry.name, NameContext::Directive) + " is already defined at " +
                           earlier->second.file->path + ":" + std::to_string(earlier->second.entry->where.line) +
                           " (names match without regard to case)");
            }
        }
    }
}

void SourceChecker::checkUnnamedPages() {
    std::vector<bool> named;
    // One flag per page of all files, at the index globalPageIndex gives: files of 2 and 3 pages
    // make 5 flags, and page 0 of the second file has flag 2.
    for (const auto& file : files_) named.resize(named.size() + file.pages.size(), false);
    for (std::size_t f = 0; f < files_.size(); ++f) {
        for (const auto& entry : files_[f].entries) {
            const int page = entryPage(files_, f, entry);
            // An entry whose number is out of range gives -1 and marks nothing. One with an empty
            // or faulty name still marks its page, so that page is not also reported as unnamed.
            if (page >= 0) named[page] = true;
        }
    }
    for (std::size_t f = 0; f < files_.size(); ++f) {
        for (std::size_t p = 0; p < files_[f].pages.size(); ++p) {
            if (!named[globalPageIndex(files_, f, static_cast<int>(p))]) {
                report(files_[f], files_[f].pages[p].where, Severity::Error,
                       "page without a name: give it one (@page NAME) or name it with @entry");
            }
        }
    }
}

bool SourceChecker::pageExists(std::string_view name) const { return names_.contains(asciiLowered(name)); }

// The order of the tests decides what kind of link a target is, and the else-if chain gives at
// most one diagnostic per link.
void SourceChecker::checkLink(const SourceFile& file, const SourcePage& page, const SourceLink& link) {
    const std::string_view target = link.target;
    if (std::string fault = nameFault(target); !fault.empty()) {
        report(file, link.where, Severity::Error, "link target holds " + fault);
    } else if (target.starts_with('#')) {
        const std::string_view anchor = target.substr(1);
        const bool found = anchorLines(page).contains(asciiLowered(anchor));
        if (anchor.empty()) {
            report(file, link.where, Severity::Error, "link to '#' names no anchor");
        } else if (!found) {
            report(file, link.where, Severity::Error,
                   "no anchor " + quoted(anchor, NameContext::Anchor) +
                       " in this page (a '#' link jumps within its own page)");
        }
    } else if (target.find("://") != std::string_view::npos) {
        // After the anchor test, as in the viewer: a "#" target is an anchor
        // name whatever it holds, while a "*" path holding "://" is refused
        // like any internet link.
        report(file, link.where, Severity::Warning,
               "internet link " + quoted(target) + ": the viewer shows a notice instead of following it");
    } else if (target.starts_with('*')) {
        // For "*b.txt" in "docs/a.src" the path asked for starts with "docs/", the directory of
        // the source that holds the link.
        const std::string name(target.substr(1));
        if (name.empty()) {
            report(file, link.where, Severity::Error, "link to '*' names no file");
        } else if (!fileExists_(directoryOf(file.path) + pathFromPageText(name))) {
            // Looked for as the viewer looks: as a path, not in the page's
            // code page 437.
            report(
                file, link.where, Severity::Error,
                "file " + quoted(name) + " not found beside the sources (the viewer opens it from its own directory)");
        }
    } else if (!pageExists(target)) {
        // An empty target ends up here too, and fails because checkNames stores no empty name.
        report(file, link.where, Severity::Error, "link to unknown page " + quoted(target));
    }
}

void SourceChecker::checkAnchors(const SourceFile& file, const SourcePage& page) {
    std::unordered_map<std::string, int> seen;
    for (const SourceAnchor& anchor : page.anchors) {
        if (std::string fault = nameFault(anchor.name); !fault.empty()) {
            report(file, anchor.where, Severity::Error, "anchor name holds " + fault);
            continue;
        }
        const auto [first, added] = seen.try_emplace(asciiLowered(anchor.name), anchor.where.line);
        if (!added) {
            report(file, anchor.where, Severity::Warning,
                   "anchor " + quoted(anchor.name, NameContext::Anchor) + " is already defined on line " +
                       std::to_string(first->second) + "; a link finds the one that follows it first");
        }
    }
}

// The page's anchor names, folded as the viewer matches them, each with the
// line of its first definition; built once per page, so that checking every
// link and anchor of a page costs time linear in their number.
const std::unordered_map<std::string, int>& SourceChecker::anchorLines(const SourcePage& page) {
    // Comparing addresses works because the sources stay in place during a run. run() finishes a
    // page's links before it moves to the next page, so remembering one page is enough.
    if (anchorsOf_ != &page) {
        anchorsOf_ = &page;
        anchorLines_.clear();
        for (const auto& anchor : page.anchors) anchorLines_.try_emplace(asciiLowered(anchor.name), anchor.where.line);
    }
    return anchorLines_;
}

void SourceChecker::checkWidths(const SourceFile& file, const SourcePage& page) {
    for (const auto& line : page.lineWidths) {
        // A line of exactly 78 columns passes; 79 is the first width that warns.
        if (line.columns > VIEW_COLUMNS) {
            report(file, line.where, Severity::Warning,
                   "line is " + std::to_string(line.columns) + " columns wide; the view shows " +
                       std::to_string(VIEW_COLUMNS) + " without scrolling");
        }
    }
}

}  // namespace

void checkSources(const std::vector<SourceFile>& files, const FileExists& fileExists,
                  std::vector<Diagnostic>& diagnostics) {
    // Each call gets a new checker: names_ is never cleared, so a second run of the same one would
    // report its names as already defined.
    SourceChecker(files, fileExists, diagnostics).run();
}
