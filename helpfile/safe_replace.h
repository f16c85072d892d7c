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
//
// The directory may belong to someone else, who can swap any name in it at
// any moment.  So the name is resolved once (resolveReplaceTarget), every
// file made here stays open from its creation and is written, synced and
// given its mode and owner through that descriptor, never looked up by
// name again; the directory is held open and every name is taken relative
// to it, never following a link; and just before the new file takes the
// name, the file under it must still be the one resolved (device and
// inode, or the Windows file id), else nothing is replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Writes the whole new content to `fd`, a new, empty, private file open for
// reading and writing; 1 when every byte reached it.  The descriptor stays
// the caller's: the writer neither closes it nor needs to sync it.
using ContentWriter = std::function<int(int fd)>;

// One file whatever its names: device and inode, or on Windows the volume
// serial and the file index.  For a file (not a directory) also the time
// of its last change of status, in nanoseconds: a file removed and another
// made under the name may be given the same inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a name the user gave leads to, found once: the question before an
// overwrite asks about this, and the replacement replaces only this.
struct ReplaceTarget {
    std::string name;         // as the user gave it
    std::string path;         // the file replaced: the name, or where its link leads
    std::string linkTarget;   // where the link leads when the name is one, else ""
    std::string directory;    // the directory that holds `path`
    std::string base;         // `path`'s last component
    bool exists = false;      // something is at `path`
    bool overwrites = false;  // a regular file or a device: the user is asked first
    FileIdentity file;        // what is at `path` when it exists
    FileIdentity folder;      // the directory
};

// Resolves `name`; 1 when it may be written (a dangling link, a missing
// directory and the kinds refused above give 0 and a sentence in `problem`).
int resolveReplaceTarget(const std::string& name, ReplaceTarget* target, std::string* problem);

// The steps of a replacement, in order.  A test sets a ReplaceStepHook to
// swap names between them; `scratch` is the full name of the scratch file
// being made, or "" where there is none (before it is made, and in
// writeNewFile, which makes the file under its own name).
enum class ReplaceStep {
    Resolved,         // the name resolved, nothing opened yet
    DirectoryOpened,  // the directory held open
    ScratchMade,      // the new file created, empty
    ContentWritten,   // the new content in it and on the disk
    AttributesGiven,  // its mode and owner set
    CopyMade,         // (in place) the old bytes copied aside
    BeforeReplace,    // the last moment before the name is taken
};
using ReplaceStepHook = std::function<void(ReplaceStep step, const std::string& scratch)>;

// Puts the content that `write` produces at the resolved target under the
// rules above.  1 on success; 0 with a sentence for the user in `problem`
// (which may be null), naming the file that holds the old bytes if they
// could not be put back.  When the file under the name is no longer the one
// resolved, nothing is written, `*changed` (when given) is set, and the
// caller may resolve and ask again.
int replaceResolvedFile(const ReplaceTarget& target, const ContentWriter& write, std::string* problem,
                        bool* changed = nullptr, const ReplaceStepHook& hook = {});

// resolveReplaceTarget, then replaceResolvedFile; a target that changed
// between the two is left alone and reported.
inline int replaceFileSafely(const std::string& path, const ContentWriter& write, std::string* problem,
                             const ReplaceStepHook& hook = {}) {
    ReplaceTarget target;
    if (!resolveReplaceTarget(path, &target, problem)) return 0;
    return replaceResolvedFile(target, write, problem, nullptr, hook);
}

// Creates `path` as a new file, never following a link and never opening
// something already there, and writes the content into it through its
// descriptor.  1 on success; 0 with a sentence in `problem`, and `*existed`
// (when given) set when the name was taken.
int writeNewFile(const std::string& path, const ContentWriter& write, std::string* problem, bool* existed = nullptr,
                 const ReplaceStepHook& hook = {});

// Whether `a` and `b` name the same existing file (following links).
bool sameFile(const std::string& a, const std::string& b);
