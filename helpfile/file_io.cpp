#include "helpfile/file_io.h"

#include "helpfile/mapped_fault.h"

#include <cerrno>
#include <string_view>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <random>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#endif

bool isFileNameByte(char byte) {
    if (static_cast<unsigned char>(byte) < 32 || byte == '/') return false;
#ifdef _WIN32
    constexpr std::string_view REFUSED = "\\:*?\"<>|";
    if (REFUSED.find(byte) != std::string_view::npos) return false;
#endif
    return true;
}

#ifdef _WIN32

namespace {

// ReadFile takes a 32-bit count; reads are split well below it.
constexpr std::size_t MAX_READ_PER_CALL = 1u << 30;
constexpr int TEMPORARY_NAME_TRIES = 100;

std::wstring wideMode(const char* mode) {
    std::wstring wide;
    for (; mode != nullptr && *mode != 0; ++mode) wide.push_back(wchar_t(static_cast<unsigned char>(*mode)));
    return wide;
}

// What is known of a file from an open handle, in the shape of a stat.
int statusByHandle(const std::string& path, struct stat* status, DWORD flags) {
    *status = {};
    const std::wstring wide = widePath(path);
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    DWORD attributes = 0;
    std::uint64_t size = 0;
    unsigned links = 1;
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL known = GetFileInformationByHandle(handle, &info);
        CloseHandle(handle);
        if (!known) return 0;
        attributes = info.dwFileAttributes;
        size = std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
        links = info.nNumberOfLinks;
    } else {
        // A file another program holds locked still has attributes.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return 0;
        attributes = data.dwFileAttributes;
        size = std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        status->st_mode = 0;  // a link: neither a file nor a directory
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        status->st_mode = S_IFDIR | 0777;
    else
        status->st_mode = S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666);
    status->st_nlink = decltype(status->st_nlink)(links);
    // The plain stat record's size is 32 bits here: a larger file is given
    // the largest size it holds, which every reader refuses, rather than
    // the low bits, which could read as a small file or a negative size.
    using Size = decltype(status->st_size);
    status->st_size = Size(std::min<std::uint64_t>(size, std::uint64_t(std::numeric_limits<Size>::max())));
    return 1;
}

}  // namespace

std::wstring widePath(const std::string& path) {
    if (path.empty()) return std::wstring();
    const int length = int(path.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wideLength <= 0) return std::wstring();
    std::wstring wide(std::size_t(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), wideLength);
    return wide;
}

std::string narrowPath(const std::wstring& path) {
    if (path.empty()) return std::string();
    const int length = int(path.size());
    const int narrowLength = WideCharToMultiByte(CP_UTF8, 0, path.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) return std::string();
    std::string narrow(std::size_t(narrowLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
    return narrow;
}

int openForReading(const std::string& path) {
    return _wopen(widePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// ReadFile with an offset in its OVERLAPPED is Windows' pread.  It leaves
// the handle's own position after the bytes read, which no reader of these
// descriptors uses: every read names its offset.
std::int64_t positionalRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (offset < 0) return -1;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return -1;
    OVERLAPPED where{};
    where.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    DWORD got = 0;
    const DWORD ask = DWORD(count < MAX_READ_PER_CALL ? count : MAX_READ_PER_CALL);
    if (ReadFile(handle, buffer, ask, &got, &where)) return std::int64_t(got);
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(widePath(path).c_str(), wideMode(mode).c_str());
}

std::FILE* fileFromDescriptor(int fd, const char* mode) { return _fdopen(fd, mode); }

void closeDescriptor(int fd) { _close(fd); }

int writeWholeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned piece = unsigned(std::min<std::size_t>(bytes.size(), MAX_READ_PER_CALL));
        const int done = _write(fd, bytes.data(), piece);
        if (done <= 0) return 0;
        bytes.remove_prefix(std::size_t(done));
    }
    return 1;
}

gzFile gzipOnDescriptor(int fd, const char* mode) {
    const int copy = _dup(fd);
    if (copy < 0) return nullptr;
    gzFile file = gzdopen(copy, mode);
    if (file == nullptr) _close(copy);
    return file;
}

gzFile openGzipFile(const std::string& path, const char* mode) { return gzopen_w(widePath(path).c_str(), mode); }

int makeTemporaryFile(std::string& pattern) {
    constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t SUFFIX = 6;
    if (pattern.size() < SUFFIX || pattern.compare(pattern.size() - SUFFIX, SUFFIX, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static std::atomic<unsigned> calls{0};
    std::minstd_rand random(GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ calls.fetch_add(1) * 40503u);
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
        for (std::size_t i = pattern.size() - SUFFIX; i < pattern.size(); ++i)
            pattern[i] = LETTERS[random() % LETTERS.size()];
        const int fd = _wopen(widePath(pattern).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                              _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 1
               : 0;
}

int removeFile(const std::string& path) { return DeleteFileW(widePath(path).c_str()) ? 1 : 0; }

void setFileMode(int, unsigned) {}

// A console, not merely a character device: NUL is one too.
bool standardOutputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int linkStatus(const std::string& path, struct stat* status) {
    return statusByHandle(path, status, FILE_FLAG_OPEN_REPARSE_POINT);
}

int pathStatus(const std::string& path, struct stat* status) { return statusByHandle(path, status, 0); }

// The plain stat record of Windows holds a 32-bit size, which a file of
// 4 GiB and more wraps to a small one.
std::int64_t regularFileBytes(int fd) {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return std::int64_t(info.st_size);
}

std::string currentDirectory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return ".";
    std::wstring directory(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, directory.data());
    if (length == 0 || length >= needed) return ".";
    directory.resize(length);
    return narrowPath(directory);
}

OwnedBytes mapFileBytes(int, std::int64_t, std::size_t, std::int64_t) { return nullptr; }

void unmapFileBytes(void*, std::size_t) {}

#else

OwnedBytes mapFileBytes(int fd, std::int64_t offset, std::size_t count, std::int64_t fileBytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (fd < 0 || page <= 0 || offset < 0 || fileBytes < 0 || offset > fileBytes ||
        std::uint64_t(fileBytes - offset) < count)
        return nullptr;
    const std::int64_t end = offset + std::int64_t(count);
    if (end == fileBytes && end % page == 0) return nullptr;  // no memory page holds the 0
    const std::int64_t start = offset - offset % page;
    const std::size_t slack = std::size_t(offset - start);
    const std::size_t bytes = slack + count + 1;
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, off_t(start));
    if (base == MAP_FAILED) return nullptr;
    // Recorded before the first touch: the file may already be shorter.
    noteMappedRange(base, bytes);
#if defined(MADV_POPULATE_READ)
    // Every page of it is read soon (the page-limit check, the line split):
    // its page tables in one call cost less than a fault every few pages.
    // Only a hint: an older kernel refuses it, and a file cut shorter
    // leaves the rest unmapped, as before.
    ::madvise(base, bytes, MADV_POPULATE_READ);
#endif
    char* data = static_cast<char*>(base) + slack;
    data[count] = 0;  // copies one page, in this process only
    return OwnedBytes(data, ReleaseBytes(base, bytes));
}

void unmapFileBytes(void* base, std::size_t bytes) {
    forgetMappedRange(base);
    ::munmap(base, bytes);
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

std::FILE* fileFromDescriptor(int fd, const char* mode) { return ::fdopen(fd, mode); }

void closeDescriptor(int fd) { ::close(fd); }

int writeWholeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return 0;
        bytes.remove_prefix(std::size_t(done));
    }
    return 1;
}

gzFile gzipOnDescriptor(int fd, const char* mode) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    gzFile file = gzdopen(copy, mode);
    if (file == nullptr) ::close(copy);
    return file;
}

std::int64_t positionalRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (offset < 0) return -1;
    ssize_t got;
    do {
        got = ::pread(fd, buffer, count, off_t(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

gzFile openGzipFile(const std::string& path, const char* mode) { return gzopen(path.c_str(), mode); }

int makeTemporaryFile(std::string& pattern) { return ::mkstemp(pattern.data()); }

int replaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 1 : 0; }

void setFileMode(int fd, unsigned mode) { ::fchmod(fd, mode_t(mode)); }

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

int linkStatus(const std::string& path, struct stat* status) { return ::lstat(path.c_str(), status) == 0 ? 1 : 0; }

int pathStatus(const std::string& path, struct stat* status) { return ::stat(path.c_str(), status) == 0 ? 1 : 0; }

std::int64_t regularFileBytes(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return std::int64_t(info.st_size);
}

std::string currentDirectory() {
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    return path ? std::string(path.get()) : std::string(".");
}

#endif
