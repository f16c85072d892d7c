#include "toolkit/terminal/terminal_modes.h"

#include "helpfile/mapped_fault.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <exception>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace {

// Each group is written with one write(), also from the signal handlers.
constexpr std::string_view ENTER_SCREEN =
    "\x1b[?1049h"  // alternate screen, saving the cursor
    "\x1b[?7l";    // no automatic margins: the last cell is written without scrolling
// Button-event mouse tracking; a terminal that does not know SGR reports
// keeps the X10 coordinates.
constexpr std::string_view MOUSE_ON =
    "\x1b[?1000h"   // report button presses and releases
    "\x1b[?1002h"   // report motion while a button is held
    "\x1b[?1006h";  // SGR coordinates
constexpr std::string_view MOUSE_OFF =
    "\x1b[?1006l"   // X10 coordinates again
    "\x1b[?1002l"   // no motion reports
    "\x1b[?1000l";  // no button reports
constexpr std::string_view LEAVE_SCREEN =
    "\x1b[0m"       // plain attributes
    "\x1b(B"        // ASCII character set
    "\x1b[?7h"      // automatic margins back
    "\x1b[?25h"     // cursor shown
    "\x1b[?1049l";  // the user's screen, with the cursor where it was
// Blanked first: a terminal without an alternate screen (the Linux console)
// keeps no page on it, and tmux, whose alternate screen was made wider,
// carries cells beyond the old width over into the user's screen.
// The frame writer leaves its scroll region set between frames, and the
// region is the terminal's, not the screen's: it is given back whole, or the
// shell would scroll within the viewer's margins.  So are tab stops: the one
// the writer set in the second column is cleared, or the shell's TAB would
// stop there.
constexpr std::string_view CLEAR_SCREEN =
    "\x1b[0m"    // plain attributes, so the clear paints the default colour
    "\x1b[r"     // the whole screen as the scroll region
    "\x1b[1;2H"  // the second column, and
    "\x1b[g"     // no tab stop there
    "\x1b[H"     // cursor home
    "\x1b[2J";   // erase the whole screen

// Ends a synchronized frame that a signal cut short.
constexpr std::string_view END_SYNCHRONIZED = "\x1b[?2026l";
// xterm's "meta sends escape", saved and restored rather than reset:
// "l" would take Alt away where the terminal has it on by default (VTE).
constexpr int META_SENDS_ESCAPE = 1036;
constexpr std::string_view META_SET = "\x1b[?1036h";
// The other private modes the viewer changes, which a terminal that saves
// modes gets back as it had them, after the resets to the usual values
// that every terminal gets: mouse reports, automatic margins, the cursor
// shown, application cursor keys and application keypad.  (Not the
// alternate screen: restoring that would switch screens again.)  One
// sequence for each: not every terminal takes a list.
constexpr int SAVED_MODES[] = {META_SENDS_ESCAPE, 1000, 1002, 1006, 7, 25, 1, 66};

// Room for the extra modes, kept where a signal handler can write them:
// a description's keypad strings are a dozen bytes.
constexpr std::size_t MAX_EXTRA_MODE = 128;
struct FixedBytes {
    std::array<char, MAX_EXTRA_MODE> bytes{};
    std::size_t size = 0;

    bool assign(std::string_view text) {
        if (text.size() > bytes.size()) return false;
        std::copy(text.begin(), text.end(), bytes.begin());
        size = text.size();
        return true;
    }
    std::string_view view() const { return std::string_view(bytes.data(), size); }
};

constexpr std::array FATAL_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array OTHER_SIGNALS = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::size_t HANDLED_COUNT = FATAL_SIGNALS.size() + OTHER_SIGNALS.size();

// Everything a signal handler touches is set before the handlers are
// installed and changed only with the signals blocked.
struct ModeState {
    int input = -1;
    int output = -1;
    termios user{};  // the modes as the user had them
    termios raw{};
    int pipe[2] = {-1, -1};
    std::array<struct sigaction, HANDLED_COUNT> previous{};
    std::array<bool, HANDLED_COUNT> installed{};
    bool exitHookSet = false;
    FixedBytes extraSave, extraSet, extraRestore;
};
ModeState state;
volatile sig_atomic_t active = 0;   // between takeTerminal and giveBackTerminal
volatile sig_atomic_t modesOn = 0;  // the terminal is in the viewer's modes now
volatile sig_atomic_t synchronizedFrames = 0;
volatile sig_atomic_t resizeSignals = 0;
// One more for every event written to the pipe, so that a pass with none
// costs no read of it.
volatile sig_atomic_t notifications = 0;

// --- Async-signal-safe steps ------------------------------------------------

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(std::size_t(written));
    }
}

void notify(char event) {
    const int savedErrno = errno;
    notifications = notifications + 1;
    if (state.pipe[1] >= 0) (void)!::write(state.pipe[1], &event, 1);
    errno = savedErrno;
}

termios rawModesOf(const termios& user) {
    termios raw = user;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void applyViewerModes() {
    tcsetattr(state.input, TCSADRAIN, &state.raw);
    writeAll(state.output, state.extraSave.view());  // before anything changes
    writeAll(state.output, ENTER_SCREEN);
    writeAll(state.output, MOUSE_ON);
    writeAll(state.output, state.extraSet.view());
    modesOn = 1;
}

void restoreUserModes() {
    if (!modesOn) return;
    if (synchronizedFrames) writeAll(state.output, END_SYNCHRONIZED);
    writeAll(state.output, CLEAR_SCREEN);
    writeAll(state.output, MOUSE_OFF);
    writeAll(state.output, LEAVE_SCREEN);
    writeAll(state.output, state.extraRestore.view());  // last, so that what was saved wins
    tcsetattr(state.input, TCSADRAIN, &state.user);
    modesOn = 0;
}

// After a stop the user may have changed the terminal's modes; those are
// the ones to give back next time.
void takeAgain() {
    termios current;
    if (tcgetattr(state.input, &current) == 0) {
        state.user = current;
        state.raw = rawModesOf(current);
    }
    applyViewerModes();
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : FATAL_SIGNALS) sigaddset(&set, sig);
    for (int sig : OTHER_SIGNALS) sigaddset(&set, sig);
    return set;
}

// The last words of a process that ends abnormally, written once the
// terminal is the user's again so that they stay readable.  Only write(),
// which a signal handler may call.
volatile sig_atomic_t lastWordsSaid = 0;

void sayLastWords(std::string_view why) {
    if (lastWordsSaid) return;
    lastWordsSaid = 1;
    writeAll(STDERR_FILENO, "dravik: ");
    writeAll(STDERR_FILENO, why);
    writeAll(STDERR_FILENO, "; the terminal has been restored\r\n");
}

// A fault, as opposed to a request to end (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT), which ends the viewer quietly.
std::string_view faultName(int sig) {
    switch (sig) {
    case SIGSEGV: return "ended by SIGSEGV (an internal fault)";
    case SIGABRT: return "ended by SIGABRT (an internal fault)";
    case SIGBUS: return "ended by SIGBUS (an internal fault)";
    case SIGFPE: return "ended by SIGFPE (an internal fault)";
    default: return {};
    }
}

void onFatalSignal(int sig) {
    const bool hadTerminal = modesOn;
    restoreUserModes();
    if (hadTerminal && !faultName(sig).empty()) sayLastWords(faultName(sig));
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with the default action once the handler returns
}

// A help file cut shorter while it is mapped faults with SIGBUS where its
// pages are gone: the reader puts zeros there and the viewer goes on.
void onBusFault(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code > 0 && recoverMappedFault(info->si_addr)) return;
    onFatalSignal(sig);
}

// The last resort for anything that would end the program through
// std::terminate (an exception nobody caught, an allocation failure among
// them): the terminal goes back first, then a word on what happened.
std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
    const bool hadTerminal = modesOn;
    restoreUserModes();
    if (hadTerminal) sayLastWords("ended by an internal error");
    signal(SIGABRT, SIG_DFL);
    std::abort();
}

void onResize(int) {
    resizeSignals = resizeSignals + 1;
    notify('W');
}

void installSuspendHandler();

void onSuspend(int) {
    const int savedErrno = errno;
    restoreUserModes();
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &old);
    raise(SIGTSTP);  // the process stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &old, nullptr);
    installSuspendHandler();
    // The SIGCONT handler takes the terminal again once this one returns.
    // Where no SIGCONT is pending, the stop was refused (an orphaned
    // process group) and the terminal is taken back at once.
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, SIGCONT) && active && !modesOn) {
        takeAgain();
        notify('C');
    }
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if (active) {
        if (!modesOn) {
            takeAgain();
        } else {
            // Stopped by SIGSTOP with the terminal still ours: the shell may
            // have reset its modes meanwhile.
            // Not saved again: what the terminal has now is the viewer's.
            tcsetattr(state.input, TCSADRAIN, &state.raw);
            writeAll(state.output, MOUSE_ON);
            writeAll(state.output, state.extraSet.view());
        }
        notify('C');
    }
    errno = savedErrno;
}

struct sigaction actionFor(void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_mask = handledSignals();  // no handler interrupts another
    action.sa_flags = SA_RESTART;
    return action;
}

void installSuspendHandler() {
    const struct sigaction action = actionFor(onSuspend);
    sigaction(SIGTSTP, &action, nullptr);
}

void (*handlerOf(int sig))(int) {
    switch (sig) {
    case SIGWINCH: return onResize;
    case SIGTSTP: return onSuspend;
    case SIGCONT: return onContinue;
    default: return onFatalSignal;
    }
}

void installHandlers() {
    std::size_t slot = 0;
    auto install = [&](int sig, bool keepIgnored) {
        struct sigaction old;
        sigaction(sig, nullptr, &old);
        state.previous[slot] = old;
        // A signal the user chose to ignore (nohup, a background job) stays
        // ignored: handling it would make it fatal.
        const bool skip = keepIgnored && old.sa_handler == SIG_IGN;
        state.installed[slot] = !skip;
        if (!skip) {
            struct sigaction action = actionFor(handlerOf(sig));
            if (sig == SIGBUS) {
                action.sa_flags |= SA_SIGINFO;
                action.sa_sigaction = onBusFault;
            }
            sigaction(sig, &action, nullptr);
        }
        ++slot;
    };
    for (int sig : FATAL_SIGNALS) install(sig, true);
    for (int sig : OTHER_SIGNALS) install(sig, false);
}

void restoreHandlers() {
    std::size_t slot = 0;
    auto restore = [&](int sig) {
        if (state.installed[slot]) sigaction(sig, &state.previous[slot], nullptr);
        state.installed[slot] = false;
        ++slot;
    };
    for (int sig : FATAL_SIGNALS) restore(sig);
    for (int sig : OTHER_SIGNALS) restore(sig);
}

// exit() without screenRestore still leaves the terminal as it was.
void restoreAtExit() {
    if (active) giveBackTerminal();
}

bool openPipe() {
    if (state.pipe[0] >= 0) return true;
    if (::pipe(state.pipe) != 0) return false;
    for (int fd : state.pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// Runs `step` with the handled signals blocked, so no handler sees the
// state half changed.
template <typename Step>
void withSignalsBlocked(Step step) {
    const sigset_t set = handledSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    step();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

ExtraModes extraModesFor(const TerminalProfile& profile) {
    ExtraModes modes;
    if (profile.metaSendsEscapeMode) {
        for (int mode : SAVED_MODES) {
            const std::string number = std::to_string(mode);
            modes.save += "\x1b[?" + number + "s";
            modes.restore += "\x1b[?" + number + "r";
        }
        modes.set += META_SET;
    }
    // Without its counterpart the keypad could not be given back.
    if (!profile.keypadOn.empty() && !profile.keypadOff.empty()) {
        modes.set += profile.keypadOn;
        modes.restore.insert(0, profile.keypadOff);
    }
    return modes;
}

bool takeTerminal(int inputFd, int outputFd, const ExtraModes& extra) {
    if (active) return true;
    termios user;
    if (tcgetattr(inputFd, &user) != 0) return false;
    if (!openPipe()) return false;
    withSignalsBlocked([&] {
        // Extra modes too long to keep are left out whole: one switched on
        // that could not be switched back would be worse than none.
        if (!state.extraSave.assign(extra.save) || !state.extraSet.assign(extra.set) ||
            !state.extraRestore.assign(extra.restore))
            state.extraSave.size = state.extraSet.size = state.extraRestore.size = 0;
        state.input = inputFd;
        state.output = outputFd;
        state.user = user;
        state.raw = rawModesOf(user);
        installHandlers();
        active = 1;
        applyViewerModes();
    });
    previousTerminate = std::set_terminate(onTerminate);
    if (!state.exitHookSet) state.exitHookSet = std::atexit(restoreAtExit) == 0;
    return true;
}

void giveBackTerminal() {
    if (!active) return;
    withSignalsBlocked([] {
        restoreUserModes();
        active = 0;
        restoreHandlers();
    });
    std::set_terminate(previousTerminate);
}

void setSynchronizedFrames(bool on) { synchronizedFrames = on ? 1 : 0; }

int modeEventFd() { return state.pipe[0]; }

unsigned takeModeEvents() {
    unsigned events = 0;
    if (state.pipe[0] < 0) return events;
    // The handler counts and writes before the loop runs on, so an unchanged
    // count means an empty pipe.
    static sig_atomic_t seen = -1;
    const sig_atomic_t now = notifications;
    if (now == seen) return events;
    seen = now;
    char buffer[64];
    for (;;) {
        const ssize_t count = ::read(state.pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i)
            events |= buffer[i] == 'W' ? MODE_EVENT_RESIZED : buffer[i] == 'C' ? MODE_EVENT_RESUMED : 0u;
    }
    return events;
}

unsigned long resizeSignalCount() { return static_cast<unsigned long>(resizeSignals); }

void suspendProcess() {
    if (active) raise(SIGTSTP);
}
