// Writing a file the user names without ever losing what the name held
// before, and without writing anywhere else than asked.  Shared by the
// viewer's save and the help compiler's output.
//
// The rules, by what the name is:
// - nothing: a new file, made beside it and renamed into place;
// - a regular file: the user must be allowed to write it; the new bytes go
//   to a file beside it, which takes the old file's mode, owner and group
//   and is renamed over it.  Where that cannot keep the file whole (other
//   hard links to it, an owner the process cannot give, a directory it may
//   not write) the file is written in place, with a copy of the old bytes
//   kept until the new ones are safely written, and put back if they are
//   not;
// - a symbolic link: the same for the file it leads to, in that file's
//   directory; a link that leads nowhere is refused, since following it
//   would create a file wherever the link's maker chose;
// - a character device (a terminal, /dev/null): written through;
// - a FIFO, socket, block device or directory: refused.
// No open waits: a FIFO planted under the name cannot freeze the caller.
#pragma once

#include <functional>
#include <string>

// Writes the whole new content to the file at the path it is given (a new,
// empty, private file); 1 when every byte reached it.
using ContentWriter = std::function<int(const std::string& path)>;

// Puts the content that `write` produces at `path` under the rules above.
// 1 on success; 0 with a sentence for the user in `problem` (which may be
// null), naming the file that holds the old bytes if they could not be put
// back.
int replaceFileSafely(const std::string& path, const ContentWriter& write, std::string* problem);

// What the user should know before `path` is replaced: its link target when
// it is a symbolic link to an existing file, else "".
std::string symbolicLinkTarget(const std::string& path);

// Whether `a` and `b` name the same existing file (following links).
bool sameFile(const std::string& a, const std::string& b);
