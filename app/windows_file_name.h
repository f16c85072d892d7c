// What Windows can hold as a file name.  Pure, so that the rules are
// tested on every system; the save applies them where they hold.
#pragma once

#include <string_view>

// Whether the last part of `path` (after its last "\\" or "/", and after a
// drive's "X:" when there is no separator) names a file Windows can hold:
// none of : * ? " < > | or a control byte in it, no dot or space at its
// end, and not a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
// and COM or LPT with a superscript 1, 2 or 3), with or without an
// extension and in any letter case.  NTFS would take "notes:v1.txt" as a
// hidden stream of a file "notes", and a device name opens the device.
// `path` is in the program's path form (UTF-8 on Windows).
bool windowsCanHoldFileName(std::string_view path);

// Whether a typed save name must be refused on this system: on Windows
// when Windows cannot hold it, elsewhere never (those names are ordinary
// files there).
bool saveNameRefused(std::string_view path);
