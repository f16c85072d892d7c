// The reader of page sources.  Pure: text in, pages, entries and
// diagnostics out; it opens no file, so a fuzzer can drive it directly.
//
// A source is UTF-8 text.  A line that starts with "@" is a directive:
//   @page NAME     starts a page and gives it a name (an index entry)
//   @page          starts a page without a name (see @entry)
//   @alias NAME    gives the page begun last another name
//   @entry N NAME  names page N of the whole build (pages count from 1 over
//                  all sources, in order); lets any index order be written
//   @# text        a comment
// Every other line is a line of the page begun last, stored as it is shown,
// followed by LF.  Empty lines at the end of a page are not stored.
// Inline:
//   [[Target]]  [[Target|text]]   a link (Target: a page, "#anchor",
//                                 "*file", or an internet address)
//   {#name}                       an anchor
//   {yellow}  {12}                a colour class, until the line ends
//   \\ \{ \} \[ \] \| \@          the character itself
//   \t  \xHH  \&                  TAB, the raw byte HH, nothing
//   \ at the end of a line        the line end is not stored
#pragma once

#include "tools/page_source.h"

#include <string_view>
#include <vector>

SourceFile parsePageSource(std::string_view path, std::string_view text, std::vector<Diagnostic>& diagnostics);
