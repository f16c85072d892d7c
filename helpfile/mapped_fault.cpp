#include "helpfile/mapped_fault.h"

#ifdef _WIN32

// Files are read, never mapped, on Windows.
void noteMappedRange(const void*, std::size_t) {}
void forgetMappedRange(const void*) {}
int recoverMappedFault(const void*) { return 0; }
int mappedFileChanged() { return 0; }

#else

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader keeps a handful of mappings at a time (name table, index, a
// page and the page it replaced); a mapping beyond the table's room is
// simply not recovered.
constexpr int MAX_RANGES = 32;

struct Range {
    std::atomic<std::uintptr_t> start{0};  // 0: a free slot
    std::atomic<std::size_t> bytes{0};
};
Range ranges[MAX_RANGES];

std::atomic<int> changed{0};
// Taken when the first mapping is recorded: the handler calls nothing that
// is not safe in a signal handler.
std::atomic<long> pageBytes{0};
std::atomic<bool> handlerInstalled{false};
struct sigaction previousAction;

void onBusError(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code > 0 && recoverMappedFault(info->si_addr)) return;
    // Not ours: the handler before this one (or the default) takes it, as
    // the faulting instruction runs again; a signal sent by kill is sent
    // again.
    sigaction(SIGBUS, &previousAction, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

void installHandler() {
    if (handlerInstalled.exchange(true)) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

void noteMappedRange(const void* base, std::size_t bytes) {
    if (base == nullptr || bytes == 0) return;
    if (pageBytes.load() <= 0) pageBytes.store(sysconf(_SC_PAGESIZE));
    installHandler();
    for (Range& range : ranges) {
        std::uintptr_t expected = 0;
        if (range.start.compare_exchange_strong(expected, std::uintptr_t(base))) {
            range.bytes.store(bytes);
            return;
        }
    }
}

void forgetMappedRange(const void* base) {
    for (Range& range : ranges)
        if (range.start.load() == std::uintptr_t(base)) {
            range.bytes.store(0);
            range.start.store(0);
            return;
        }
}

int recoverMappedFault(const void* address) {
    const std::uintptr_t at = std::uintptr_t(address);
    const long page = pageBytes.load();
    if (page <= 0) return 0;
    for (const Range& range : ranges) {
        const std::uintptr_t start = range.start.load();
        if (start == 0 || at < start || at - start >= range.bytes.load()) continue;
        void* pageStart = reinterpret_cast<void*>(at - at % std::uintptr_t(page));
        // A private page of zeros in place of the one the file no longer has.
        if (mmap(pageStart, std::size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) == MAP_FAILED)
            return 0;
        changed.store(1);
        return 1;
    }
    return 0;
}

int mappedFileChanged() { return changed.load(); }

#endif
