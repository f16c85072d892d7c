// Page sources written from a help file's content: the inverse of the
// source reader, used by "dravikc extract".  Readable forms are used where
// they give back the same bytes; every other byte is written as "\xHH".
#pragma once

#include "helpfile/help_file_writer.h"

#include <string>
#include <string_view>

enum class NameContext { Directive, LinkTarget, Anchor };

// A page or anchor name as source text for the given place.
std::string nameSource(std::string_view name, NameContext context);

// The source lines of one page, each ending in LF.  `rawOnly` writes every
// byte outside printable ASCII as "\xHH" (the fallback that always holds).
std::string pageSource(std::string_view bytes, bool rawOnly);

// The whole source of an image, with `comment` lines ("@# ...") at the top.
// Reads it back and checks that it gives the image again; 0 (and nothing in
// `out`) in the one case it cannot be written: never, unless this code is
// wrong, which the caller reports.
int imageSource(const HelpFileImage& image, std::string_view comment, std::string* out);
