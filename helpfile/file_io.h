// The few file operations whose POSIX and Windows forms differ, each behind
// one small call, so the code that reads help files and saves topics says
// what it does once for both.
//
// Paths are byte strings in the one form of helpfile/path_text.h.  On
// Windows they are UTF-8 and every call opens by the wide name, so a
// directory with letters outside the ANSI code page works; a path that is
// not UTF-8 names no file at all, rather than one guessed at.
#pragma once

#include <sys/stat.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "helpfile/owned_bytes.h"

// Opens `path` for reading only, in binary mode, not inherited by programs
// the process starts, and without waiting: a FIFO or a terminal under the
// name opens at once (the caller checks what it opened).  A descriptor, or -1.
int openForReading(const std::string& path);

// A stdio stream over an open descriptor (fdopen), or null; the stream
// then owns the descriptor.
std::FILE* fileFromDescriptor(int fd, const char* mode);

// Closes a descriptor.
void closeDescriptor(int fd);

// Writes all of `bytes` to `fd` from its current position, retrying short
// and interrupted writes.  1 when every byte was taken.
int writeWholeBytes(int fd, std::string_view bytes);

// A gzip stream writing to a copy of the open descriptor `fd`: gzclose
// closes the copy only, so the caller's descriptor stays open.  Null on
// failure.
gzFile gzipOnDescriptor(int fd, const char* mode);

// Reads up to `count` bytes at the 64-bit `offset` without moving any file
// position another reader relies on.  The count read (0 at the end), or -1
// on failure; interrupted reads are retried.
std::int64_t positionalRead(int fd, void* buffer, std::size_t count, std::int64_t offset);

// A private mapping of `count` bytes of the regular file `fd` (of
// `fileBytes` bytes) from `offset`, followed by a 0 that the mapping itself
// holds: the file's next byte, overwritten in this process's copy only, or
// the zeros after the end of the file in its last memory page.  Null where
// that byte would lie on a page past the end of the file, where the range
// leaves the file, or where the system has no such mappings (Windows): the
// caller then reads the bytes instead.  The file must not shrink while the
// mapping lives; the help file is only ever replaced by a rename.
OwnedBytes mapFileBytes(int fd, std::int64_t offset, std::size_t count, std::int64_t fileBytes);

// std::fopen by a path as above; `mode` as for std::fopen.
std::FILE* openFile(const std::string& path, const char* mode);

// gzopen by a path as above.
gzFile openGzipFile(const std::string& path, const char* mode);

// mkstemp: replaces the trailing "XXXXXX" of `pattern` and creates that file
// for reading and writing, new and binary.  A descriptor, or -1.
int makeTemporaryFile(std::string& pattern);

// Renames `from` to `to`, replacing a file already at `to` (which Windows'
// rename refuses to do) and, there, writing the move through to disk before
// it returns.  1 on success.
int replaceFile(const std::string& from, const std::string& to);

// Removes a file.  1 on success.
int removeFile(const std::string& path);

// fchmod where files have POSIX modes; on Windows, where a file's only mode
// bit is "read-only" and a new file is writable, it does nothing.
void setFileMode(int fd, unsigned mode);

// lstat: what `path` itself is, a link not followed.  On Windows a reparse
// point (a symbolic link, a junction) is neither regular nor a directory, and
// st_nlink is the file's real count of hard links.  1 when `path` exists.
int linkStatus(const std::string& path, struct stat* status);

// stat: what `path` names, links followed.  1 when it exists.
int pathStatus(const std::string& path, struct stat* status);

// The size of the regular file open on `fd`, in 64 bits on every system; -1
// when it is something else or cannot be asked.
std::int64_t regularFileBytes(int fd);

// Whether `byte` may stand in a file name as it is: no separator, no control
// byte and, on Windows, none of the bytes that name a drive or a stream or
// that Windows refuses in a name.
bool isFileNameByte(char byte);

// Whether standard output goes to a terminal (on Windows, a console).
bool standardOutputIsTerminal();

// The working directory, or "." when it cannot be found.
std::string currentDirectory();

#ifdef _WIN32
// UTF-8 to UTF-16 and back, for the calls that take wide names.  A string
// that is not UTF-8 gives an empty wide name, which no call opens.
std::wstring widePath(const std::string& path);
std::string narrowPath(const std::wstring& path);
#endif
