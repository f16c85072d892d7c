#include "toolkit/terminal/terminal_console.h"

#include "toolkit/terminal/frame_writer.h"
#include "toolkit/terminal/terminal_input.h"
#include "toolkit/terminal/terminal_modes.h"
#include "toolkit/terminal/terminal_profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int FALLBACK_COLUMNS = 80;
constexpr int FALLBACK_ROWS = 24;
// One read takes at most this many bytes; a longer burst (a paste) is
// taken over several reads in the same pass.
constexpr std::size_t READ_CHUNK = 4096;
constexpr int MAX_READS_PER_PASS = 64;
// A caller that works on without waiting and looks for a key between its
// steps (a long scan looking for Esc) gets the terminal read again once
// this many seconds have gone by since it last was.
constexpr double REPUMP_INTERVAL = 0.02;
// DECRQM: does the terminal know synchronized output?  The answer comes
// with the input whenever it comes; the viewer never waits for it, and
// draws unwrapped frames until it has one.
constexpr std::string_view ASK_SYNCHRONIZED = "\x1b[?2026$p";
constexpr int SYNCHRONIZED_MODE = 2026;

ColourProfile colourProfileOf(const TerminalProfile& profile) {
    if (!profile.colours) return profile.bold ? ColourProfile::MONOCHROME : ColourProfile::MONOCHROME_NO_BOLD;
    return profile.linuxConsole ? ColourProfile::LINUX_CONSOLE : ColourProfile::ANSI_16;
}

class TerminalConsole final : public ConsoleDevice {
public:
    explicit TerminalConsole(TerminalProfile profile)
        : profile(profile),
          input(profile.utf8, profile.keys),
          // Erasing fills with a colour, never with reverse video: a
          // terminal without colours gets every cell written.
          options{profile.utf8,           colourProfileOf(profile), profile.backgroundErase && profile.colours,
                  true,                   profile.synchronized,     profile.eraseCharacters,
                  profile.eraseLine,      profile.repeat} {
        refreshSize();
    }

    ~TerminalConsole() override { stop(); }

    void start() override {
        if (taken) return;
        // A terminal whose modes cannot even be read is as good as gone.
        if (!takeTerminal(STDIN_FILENO, STDOUT_FILENO, extraModesFor(profile))) return hangUp();
        taken = true;
        setSynchronizedFrames(options.synchronized);
        if (profile.asksSynchronized && !asked) {
            asked = true;
            writeOut(ASK_SYNCHRONIZED);
        }
        shown.forget();
        refreshSize();
    }

    void stop() override {
        if (!taken) return;
        giveBackTerminal();
        taken = false;
    }

    int columns() override {
        if (resizeSignalCount() != sizeSignals) refreshSize();
        return width;
    }

    int rows() override {
        if (resizeSignalCount() != sizeSignals) refreshSize();
        return height;
    }

    // Input already decoded is handed out without asking the terminal
    // again, and the terminal is asked once between two waits: a loop
    // goes to wait() whenever a pass finds nothing, and that reads on.
    // A caller that never waits is read for again after REPUMP_INTERVAL,
    // or it would never see a key typed after its first look, nor a lone
    // Esc, which only the timer makes a key.
    std::string readKey() override {
        if (!input.hasKey()) pumpOnce();
        return input.takeKey();
    }

    bool keyWaiting() override {
        if (!input.hasKey()) pumpOnce();
        return input.hasKey();
    }

    MouseReading readMouse() override {
        if (!input.hasInput()) pumpOnce();
        return input.takeMouse();
    }

    void present(const ScreenFrame& frame) override {
        collectSignals();
        // A frame not shown leaves the next one's damage without a base.
        if (!taken || hungUp) return shown.forget();
        output.clear();
        writeFrame(shown, frame, options, output);
        if (!output.empty()) writeOut(output);
    }

    int wait(double seconds) override {
        pumpedSinceWait = false;
        // Input that came in since the last pump makes the poll return at
        // once, so the wait asks the terminal nothing before it: a key
        // costs one poll and one read.
        if (ready()) return 1;
        const double limit = seconds < 0 ? HUGE_VAL : now() + seconds;
        for (;;) {
            pollfd fds[2] = {{modeEventFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            const nfds_t count = taken && !hungUp ? 2 : 1;
            const int woken = ::poll(fds, count, timeoutUntil(limit));
            if (woken > 0 && count == 2 && (fds[1].revents & POLLNVAL)) hangUp();
            pump(woken > 0 && count == 2 && fds[1].revents != 0 ? STDIN_READY
                 : woken >= 0                                   ? STDIN_IDLE
                                                                : STDIN_UNKNOWN);
            if (ready()) return 1;
            if (now() >= limit) return 0;
        }
    }

    double now() override {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC, &time);
        return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
    }

    void forgetShown() override { shown.forget(); }

    bool showsColours() const override { return profile.colours; }

    unsigned takeEvents() override {
        collectSignals();
        const unsigned result = events;
        events = 0;
        return result;
    }

private:
    bool ready() const { return input.hasInput() || events != 0; }

    // Milliseconds for poll() until `limit` or the Esc timer, whichever
    // comes first; -1 for no limit.  Rounded up, so the wait never ends
    // just before its time and spins.
    int timeoutUntil(double limit) {
        double until = limit;
        if (const double escape = input.deadline(); escape >= 0) until = std::min(until, escape);
        if (until == HUGE_VAL) return -1;
        const double milliseconds = std::ceil((until - now()) * 1000.0);
        return int(std::clamp(milliseconds, 0.0, double(INT_MAX)));
    }

    void pumpOnce() {
        if (!pumpedSinceWait || now() - lastPump >= REPUMP_INTERVAL) pump(STDIN_UNKNOWN);
    }

    // What a poll just said of the terminal's input, so that a pump after
    // it does not ask again.
    enum StdinState { STDIN_UNKNOWN, STDIN_READY, STDIN_IDLE };

    // Takes in everything the terminal and the signals have delivered.
    void pump(StdinState state) {
        pumpedSinceWait = true;
        lastPump = now();
        collectSignals();
        if (state != STDIN_IDLE) readAvailable(state == STDIN_READY);
        input.expire(now());
        takeSynchronizedAnswer();
        while (input.takeSuspend()) suspend();
    }

    // Set or reset: the terminal knows the mode (0 is "not recognized";
    // 3 and 4, always set or reset, leave nothing to switch).
    void takeSynchronizedAnswer() {
        if (!asked || options.synchronized) return;
        const int answer = input.takeModeReport(SYNCHRONIZED_MODE);
        if (answer != 1 && answer != 2) return;
        options.synchronized = true;
        setSynchronizedFrames(true);
    }

    // `readable`: a poll has just found input (or an end) waiting.
    void readAvailable(bool readable) {
        char buffer[READ_CHUNK];
        // Input before start() is the shell's, still in its own modes.
        for (int round = 0; round < MAX_READS_PER_PASS && taken && !hungUp; ++round) {
            if (!readable) {
                pollfd fd{STDIN_FILENO, POLLIN, 0};
                const int ready = ::poll(&fd, 1, 0);
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) return;
                if (fd.revents & POLLNVAL) return hangUp();
            }
            readable = false;
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count > 0) {
                input.feed(std::string_view(buffer, std::size_t(count)), now());
                if (std::size_t(count) < sizeof buffer) return;
                continue;
            }
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return hangUp();  // end of input, or EIO once the terminal is gone
        }
    }

    void hangUp() {
        if (!hungUp) events |= SCREEN_HANGUP;
        hungUp = true;
    }

    void collectSignals() {
        const unsigned modeEvents = takeModeEvents();
        if (modeEvents & MODE_EVENT_RESIZED) {
            // The terminal may have reflowed what it showed.
            events |= SCREEN_RESIZED;
            shown.forget();
            refreshSize();
        }
        if (modeEvents & MODE_EVENT_RESUMED) {
            events |= SCREEN_REPAINT;
            shown.forget();
            const int oldWidth = width, oldHeight = height;
            refreshSize();
            if (width != oldWidth || height != oldHeight) events |= SCREEN_RESIZED;
        }
    }

    void suspend() {
        if (!taken) return;
        suspendProcess();
        collectSignals();
    }

    void refreshSize() {
        sizeSignals = resizeSignalCount();
        winsize size{};
        const bool known = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
        width = known && size.ws_col > 0 ? size.ws_col : FALLBACK_COLUMNS;
        height = known && size.ws_row > 0 ? size.ws_row : FALLBACK_ROWS;
    }

    // One frame, one write: loops only when the terminal takes part of it.
    void writeOut(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(std::size_t(written));
                continue;
            }
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EAGAIN) {
                pollfd fd{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&fd, 1, 1000);
                continue;
            }
            // The terminal is gone: what it shows is unknown from now on.
            shown.forget();
            hangUp();
            return;
        }
    }

    TerminalProfile profile;
    TerminalInput input;
    FrameWriterOptions options;
    ShownScreen shown;
    std::string output;
    bool taken = false;
    bool asked = false;  // the DECRQM question has gone out
    bool hungUp = false;
    bool pumpedSinceWait = false;
    double lastPump = 0.0;
    unsigned events = 0;
    int width = FALLBACK_COLUMNS;
    int height = FALLBACK_ROWS;
    unsigned long sizeSignals = 0;
};

}  // namespace

std::unique_ptr<ConsoleDevice> openTerminalConsole(std::string* whyNot) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        if (whyNot) *whyNot = "dravik: standard input and output must be a terminal";
        return nullptr;
    }
    const TerminalProfile profile = detectTerminalProfile();
    if (!profile.addressesCursor) {
        // Its screen would fill with escape sequences it cannot act on.
        const char* term = std::getenv("TERM");
        if (whyNot)
            *whyNot = std::string("dravik: this terminal (TERM=") + (term ? term : "") + ") cannot address the cursor";
        return nullptr;
    }
    try {
        return std::make_unique<TerminalConsole>(profile);
    } catch (const std::bad_alloc&) {
        if (whyNot) *whyNot = "dravik: out of memory";
        return nullptr;
    }
}
