// The Windows form of the safe replacement: the new bytes go to a file
// beside the target and replace it in one move once they are all written,
// so a failed write never costs the old content.  Windows has no FIFOs to
// freeze on and no POSIX owners to keep; a directory is refused, and a
// symbolic link is replaced by the move itself rather than followed.
//
// Every file is made with CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT (a
// link planted under the name is neither followed nor opened) and is
// written, flushed and moved into place through its handle, which no one
// else may open to delete or rename it meanwhile.
#ifdef _WIN32

#include "helpfile/safe_replace.h"

#include "helpfile/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SCRATCH_NAME_TRIES = 100;

void say(std::string* problem, const std::string& text) {
    if (problem != nullptr) *problem = text;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    return path.substr(0, slash + 1);
}

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    bool open() const { return handle != INVALID_HANDLE_VALUE; }
};

bool identityOf(HANDLE handle, FileIdentity* identity, DWORD* attributes = nullptr) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    *identity = {info.dwVolumeSerialNumber, std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    if (attributes != nullptr) *attributes = info.dwFileAttributes;
    return true;
}

// The file or directory under `path` itself, a link not followed, opened
// to be asked about only; `share` says what others may do meanwhile.
HANDLE openItself(const std::string& path, DWORD share) {
    return CreateFileW(widePath(path).c_str(), 0, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file made here and now, open for reading, writing and its own move or
// deletion; a CRT descriptor over the handle for the content writer.
struct NewFile {
    HANDLE handle = INVALID_HANDLE_VALUE;  // owned by `fd` once that is open
    int fd = -1;
    bool kept = false;
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (handle == INVALID_HANDLE_VALUE) return;
        if (!kept) {
            FILE_DISPOSITION_INFO gone{};
            gone.DeleteFile = TRUE;
            SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
        }
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(handle);
    }
    bool create(const std::string& path) {
        handle = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        return fd >= 0;
    }
    bool written(const ContentWriter& write) const { return write(fd) && FlushFileBuffers(handle); }
};

// Makes a new file beside `path`, under a fresh name.
bool makeScratch(const std::string& path, NewFile* file, std::string* name) {
    static std::minstd_rand random(std::random_device{}());
    constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < SCRATCH_NAME_TRIES; ++attempt) {
        *name = path + ".";
        for (int i = 0; i < 8; ++i) name->push_back(LETTERS[random() % (sizeof LETTERS - 1)]);
        if (file->create(*name)) return true;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

// The NT form of a full path ("\\??\\C:\\dir\\file", "\\??\\UNC\\server\\..."),
// which the rename by handle takes; "" when the path has no full form.
std::wstring ntPath(const std::string& path) {
    const std::wstring wide = widePath(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
    if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

// Moves the open file to `path` by its handle: over what is there when
// `replace`, else only while nothing is.  Where the file system does not
// move by handle, the move goes by name (the scratch name is still ours: no
// one else may open the file to rename it).
bool moveInto(NewFile& file, const std::string& scratch, const std::string& path, bool replace) {
    const std::wstring name = ntPath(path);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
    if (!name.empty() && SetFileInformationByHandle(file.handle, FileRenameInfo, info, DWORD(buffer.size()))) {
        file.kept = true;
        return true;
    }
    const DWORD why = GetLastError();
    if (!replace && (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS)) return false;
    _close(file.fd);
    file.fd = -1;
    file.handle = INVALID_HANDLE_VALUE;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(widePath(scratch).c_str(), widePath(path).c_str(), flags)) {
        file.kept = true;
        return true;
    }
    DeleteFileW(widePath(scratch).c_str());
    return false;
}

int changedUnderfoot(const ReplaceTarget& target, std::string* problem, bool* changed) {
    if (changed != nullptr) *changed = true;
    say(problem, quoted(target.path) + " changed while it was being written; it was left as it is");
    return 0;
}

// Whether the name holds what was resolved: the same file, or nothing.
bool nameUnchanged(const ReplaceTarget& target) {
    Handle now(openItself(target.path, SHARE_ALL));
    if (!now.open()) {
        const DWORD why = GetLastError();
        return !target.exists && (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND);
    }
    FileIdentity identity;
    return target.exists && identityOf(now.handle, &identity) && identity == target.file;
}

}  // namespace

int resolveReplaceTarget(const std::string& name, ReplaceTarget* target, std::string* problem) {
    *target = ReplaceTarget{};
    target->name = target->path = name;
    target->directory = directoryOf(name);
    target->base = name.substr(std::min(name.size(), name.find_last_of("/\\") + 1));
    Handle folder(openItself(target->directory, SHARE_ALL));
    if (target->base.empty() || !folder.open() || !identityOf(folder.handle, &target->folder)) {
        say(problem, "cannot create a file in " + quoted(target->directory));
        return 0;
    }
    Handle file(openItself(name, SHARE_ALL));
    target->exists = file.open();
    if (!target->exists) return 1;
    DWORD attributes = 0;
    if (!identityOf(file.handle, &target->file, &attributes)) {
        say(problem, quoted(name) + " cannot be opened");
        return 0;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        say(problem, quoted(name) + " is a directory");
        return 0;
    }
    target->overwrites = true;
    return 1;
}

int replaceResolvedFile(const ReplaceTarget& target, const ContentWriter& write, std::string* problem, bool* changed,
                        const ReplaceStepHook& hook) {
    if (changed != nullptr) *changed = false;
    const auto step = [&](ReplaceStep done, const std::string& scratch) {
        if (hook) hook(done, scratch);
    };
    step(ReplaceStep::Resolved, "");
    Handle folder(openItself(target.directory, SHARE_ALL));
    FileIdentity folderNow;
    if (!folder.open() || !identityOf(folder.handle, &folderNow) || !(folderNow == target.folder))
        return changedUnderfoot(target, problem, changed);
    step(ReplaceStep::DirectoryOpened, "");
    NewFile file;
    std::string scratch;
    if (!makeScratch(target.path, &file, &scratch)) {
        say(problem, "cannot create a file beside " + quoted(target.path));
        return 0;
    }
    step(ReplaceStep::ScratchMade, scratch);
    if (!file.written(write)) {
        say(problem, "cannot write " + quoted(target.path) + "; it was not changed");
        return 0;
    }
    step(ReplaceStep::ContentWritten, scratch);
    step(ReplaceStep::BeforeReplace, scratch);
    if (!nameUnchanged(target)) return changedUnderfoot(target, problem, changed);
    if (!moveInto(file, scratch, target.path, target.exists)) {
        if (!nameUnchanged(target)) return changedUnderfoot(target, problem, changed);
        say(problem, "cannot write " + quoted(target.path) + "; it was not changed");
        return 0;
    }
    return 1;
}

int writeNewFile(const std::string& path, const ContentWriter& write, std::string* problem, bool* existed,
                 const ReplaceStepHook& hook) {
    if (existed != nullptr) *existed = false;
    if (hook) hook(ReplaceStep::DirectoryOpened, "");
    NewFile file;
    if (!file.create(path)) {
        const DWORD why = GetLastError();
        const bool taken = why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS;
        if (existed != nullptr) *existed = taken;
        say(problem, taken ? quoted(path) + " exists" : "cannot create " + quoted(path));
        return 0;
    }
    if (hook) hook(ReplaceStep::ScratchMade, "");
    if (!file.written(write)) {
        say(problem, "cannot write " + quoted(path));
        return 0;
    }
    if (hook) hook(ReplaceStep::ContentWritten, "");
    file.kept = true;
    return 1;
}

bool sameFile(const std::string& a, const std::string& b) {
    Handle x(
        CreateFileW(widePath(a).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    Handle y(
        CreateFileW(widePath(b).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity first, second;
    return x.open() && y.open() && identityOf(x.handle, &first) && identityOf(y.handle, &second) && first == second;
}

#endif  // _WIN32
