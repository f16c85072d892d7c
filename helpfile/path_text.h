// Paths and page text.  Inside the program every path is held in one form,
// the one the file calls take: UTF-8 on Windows (the calls turn it into
// wide names) and on a UTF-8 system, the bytes as they are on any other.
// Page text is code page 437.  A page's text leaves code page 437 once,
// when it becomes part of a path, and a path becomes page text once, when
// it is shown; nothing in between guesses which of the two a string is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Page text (a page name, a link's file name, a typed name) as part of a
// path.
std::string pathFromPageText(std::string_view page);

// A path (or a message naming one) as page text, to be shown: each
// character as its code page 437 byte, "?" for one that code page 437 has
// not or for a byte that is not UTF-8.  The bytes as they are where paths
// are not UTF-8.
std::string pageTextFromPath(std::string_view path);

// A path as an entry field shows it, with the path's own bytes behind each
// shown byte, so that what the user confirms is turned back into the very
// path shown, letters that showed as "?" included.
struct ShownPath {
    std::string shown;                 // page text
    std::vector<std::string> sources;  // the path bytes of each shown byte
};
ShownPath showPath(std::string_view path);

// The path that `edited`, the shown text after the user's editing, stands
// for: the shown bytes it kept at its start and its end stand for what they
// stood for in `shown.sources`; whatever was typed between them is page
// text that becomes part of a path.
std::string pathFromShown(const ShownPath& shown, std::string_view edited);
