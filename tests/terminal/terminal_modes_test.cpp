// The modes the viewer switches on are switched back on every way out of
// it: each ending runs in a child on a pseudo-terminal of its own, and what
// the child wrote there is read back whole.
#include "toolkit/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::string_view META_SAVE = "\x1b[?1036s";
constexpr std::string_view META_SET = "\x1b[?1036h";
constexpr std::string_view META_RESTORE = "\x1b[?1036r";
constexpr std::string_view META_RESET = "\x1b[?1036l";
constexpr std::string_view KEYPAD_ON = "\x1b[?1h\x1b=";
constexpr std::string_view KEYPAD_OFF = "\x1b[?1l\x1b>";
constexpr std::string_view END_SYNCHRONIZED = "\x1b[?2026l";
constexpr std::string_view FRAME = "<frame>";

TerminalProfile xtermProfile() {
    TerminalProfile profile;
    profile.metaSendsEscapeMode = true;
    profile.keypadOn = KEYPAD_ON;
    profile.keypadOff = KEYPAD_OFF;
    return profile;
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// Runs `ending` in a child that holds the terminal and has drawn a frame;
// everything the child wrote on the terminal.
std::string outputOf(void (*ending)()) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return "forkpty failed";
    if (child == 0) {
        if (!takeTerminal(STDIN_FILENO, STDOUT_FILENO, extraModesFor(xtermProfile()))) _exit(2);
        setSynchronizedFrames(true);
        (void)!::write(STDOUT_FILENO, FRAME.data(), FRAME.size());
        ending();
        _exit(0);
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, std::size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EIO once the child's side is closed
    }
    int status = 0;
    waitpid(child, &status, 0);
    ::close(master);
    return output;
}

TEST(TerminalModes, ExtraModesOfAProfile) {
    const ExtraModes xterm = extraModesFor(xtermProfile());
    EXPECT_EQ(xterm.set, std::string(META_SET) + std::string(KEYPAD_ON));
    // Every mode the viewer changes but the alternate screen is saved, and
    // restored after the keypad's own reset.
    for (int mode : {1036, 1000, 1002, 1006, 7, 25, 1, 66}) {
        const std::string number = "\x1b[?" + std::to_string(mode);
        EXPECT_NE(xterm.save.find(number + "s"), std::string::npos) << mode;
        EXPECT_GT(xterm.restore.find(number + "r"), xterm.restore.find(KEYPAD_OFF)) << mode;
    }
    EXPECT_EQ(xterm.save.find("1049"), std::string::npos);
    EXPECT_EQ(xterm.restore.find(KEYPAD_OFF), 0u);

    TerminalProfile noMode;  // tmux, VTE under their own types: nothing to save
    noMode.keypadOn = KEYPAD_ON;
    const ExtraModes keypadHalf = extraModesFor(noMode);  // no rmkx: the keypad is left alone
    EXPECT_EQ(keypadHalf.save + keypadHalf.set + keypadHalf.restore, "");
}

TEST(TerminalModes, EveryEndingGivesTheModesBack) {
    struct Ending {
        const char* name;
        void (*run)();
        int takes;  // how often the terminal was taken in all
    };
    const Ending endings[] = {
        {"given back", [] { giveBackTerminal(); }, 1},
        {"exit()", [] { std::exit(0); }, 1},
        {"SIGTERM", [] { raise(SIGTERM); }, 1},
        {"SIGHUP", [] { raise(SIGHUP); }, 1},
        {"SIGSEGV", [] { raise(SIGSEGV); }, 1},
        {"std::terminate", [] { std::terminate(); }, 1},
        // The child leads its own session, so the stop is refused and the
        // terminal is taken again at once: given back, then taken, then
        // given back at the end.
        {"suspended, then given back",
         [] {
             suspendProcess();
             giveBackTerminal();
         },
         2},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::string output = outputOf(ending.run);
        const std::size_t frame = output.find(FRAME);
        ASSERT_NE(frame, std::string::npos) << output;
        const std::string_view before = std::string_view(output).substr(0, frame);
        const std::string_view after = std::string_view(output).substr(frame);
        EXPECT_LT(before.find(META_SAVE), before.find(META_SET));
        EXPECT_NE(before.find(KEYPAD_ON), std::string_view::npos);
        // Switched off as often as on, the last switch being off, and the
        // mode the terminal saved is given back, never reset.
        EXPECT_EQ(count(output, META_SAVE), std::size_t(ending.takes));
        EXPECT_EQ(count(output, META_SET), std::size_t(ending.takes));
        EXPECT_EQ(count(output, META_RESTORE), std::size_t(ending.takes));
        EXPECT_EQ(count(output, KEYPAD_ON), std::size_t(ending.takes));
        EXPECT_EQ(count(output, KEYPAD_OFF), std::size_t(ending.takes));
        EXPECT_EQ(count(output, META_RESET), 0u);
        EXPECT_GT(output.rfind(META_RESTORE), output.rfind(META_SET));
        EXPECT_GT(output.rfind(KEYPAD_OFF), output.rfind(KEYPAD_ON));
        // A frame cut short is ended before anything else is written.
        EXPECT_EQ(after.find(END_SYNCHRONIZED), FRAME.size());
        // Saved before the viewer changes a mode, restored after it has
        // reset them all.
        EXPECT_LT(before.find(META_SAVE), before.find("\x1b[?1049h"));
        EXPECT_LT(after.rfind("\x1b[?1049l"), after.rfind(META_RESTORE));
        EXPECT_LT(after.rfind("\x1b[?1000l"), after.rfind("\x1b[?1000r"));
    }
}

}  // namespace
