// The page source format of the help compiler: what a source file holds once
// it has been read, and the diagnostics that point into it.  Lines and
// columns count from 1; a column counts characters, not bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SourceLocation {
    int line = 0;
    int column = 0;
};

enum class Severity { Error, Warning };

struct Diagnostic {
    std::string file;
    SourceLocation where;
    Severity severity = Severity::Error;
    std::string message;
};

// "file:line:column: error: message", the form editors and compilers use.
std::string formatDiagnostic(const Diagnostic& diagnostic);

// A link written in the source: its target bytes as stored in the page.
struct SourceLink {
    std::string target;
    SourceLocation where;
};

struct SourceAnchor {
    std::string name;
    SourceLocation where;
};

// A stored page line wider than the view, for the width warning.
struct SourceLineWidth {
    SourceLocation where;  // the source line where the page line starts
    int columns = 0;       // display columns, by the viewer's column rules
};

struct SourcePage {
    SourceLocation where;  // the "@page" line
    std::string bytes;     // the page text in page markup
    std::vector<SourceLink> links;
    std::vector<SourceAnchor> anchors;
    std::vector<SourceLineWidth> lineWidths;  // every stored line
};

// One index entry.  "@page NAME" and "@alias NAME" name a page of their own
// file (`localPage`); "@entry N NAME" names page N of the whole build,
// counted from 1 over all sources in their order (`pageNumber`).
struct SourceEntry {
    std::string name;
    SourceLocation where;
    int localPage = -1;
    int pageNumber = 0;
};

struct SourceFile {
    std::string path;
    std::vector<SourcePage> pages;
    std::vector<SourceEntry> entries;  // in the order of their lines
};
