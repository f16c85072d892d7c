// Text at the file boundary.  Pages are code page 437 bytes, and so is
// every text the viewer shows; files outside (a saved page, a "*" text
// file, the viewer's own help text) come in whatever they were written in.
// A text file's content decides how it is read: one that is valid UTF-8
// (the viewer's own help text ships so) is read into code page 437 on every
// system, any other keeps its bytes.  A saved page follows the system: on a
// UTF-8 system it is written as the UTF-8 form of what it shows, elsewhere
// (Windows among them) as its bytes.
#pragma once

#include <string>
#include <string_view>

enum class FileTextEncoding { RAW, UTF8 };

// The encoding files are read and written in, set once at start-up from
// the locale; RAW until then.
void setFileTextEncoding(FileTextEncoding encoding);
FileTextEncoding fileTextEncoding();
// The locale's character set, after setlocale(LC_CTYPE, ""): UTF8 when it
// is UTF-8.
FileTextEncoding localeFileTextEncoding();

// Shown page bytes as a file holds them: each byte as the UTF-8 form of its
// code page 437 character, TAB, CR and LF as they are.
std::string pageTextToUtf8(std::string_view bytes);

// A text file's bytes as a page, when they are valid UTF-8: ASCII stays as
// it is, every other character becomes its code page 437 byte, or "?" when
// it has none or its byte would act as markup or a control (the arrows and
// faces that code page 437 keeps below 32).  A leading byte order mark is
// dropped.  False, and `out` untouched, when the bytes are not UTF-8.
bool utf8ToPageText(std::string_view bytes, std::string& out);

// What shown page bytes become in a file under the encoding in force.
std::string pageTextToFileText(std::string_view bytes);
