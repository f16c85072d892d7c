// The terminal device on a pseudo-terminal of its own: it asks once whether
// the terminal has synchronized output, never waits for the answer, and
// wraps its frames from the answer on only where the terminal said so.
#include "toolkit/terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view QUESTION = "\x1b[?2026$p";
constexpr std::string_view BEGIN_SYNCHRONIZED = "\x1b[?2026h";
constexpr std::string_view MARK = "<second frame>";  // written between the two frames

// The child: two frames, the second once the key "k" (sent after the
// answer) has come, so the answer has been read by then.
[[noreturn]] void runConsole() {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::unique_ptr<ConsoleDevice> console = openTerminalConsole(nullptr);
    if (!console) _exit(2);
    console->start();
    std::vector<ScreenCell> cells(std::size_t(80 * 24), ScreenCell{'.', 7});
    ScreenFrame frame;
    frame.width = 80;
    frame.height = 24;
    frame.cells = cells;
    console->present(frame);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (console->readKey() != "k")
        if (std::chrono::steady_clock::now() > deadline) _exit(3);
        else console->wait(1.0);
    (void)!::write(STDOUT_FILENO, MARK.data(), MARK.size());
    cells[100].character = 'x';
    console->present(frame);
    console->stop();
    _exit(0);
}

// Everything the child wrote; `answer` is sent once the question has come.
std::string outputWithAnswer(std::string_view answer, int& status) {
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return "forkpty failed";
    if (child == 0) runConsole();
    std::string output;
    bool answered = false;
    char buffer[4096];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 20000) <= 0) break;  // the child is stuck: its status tells
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // EIO once the child's side is closed
        output.append(buffer, std::size_t(got));
        if (!answered && output.find(QUESTION) != std::string::npos) {
            answered = true;
            const std::string reply = std::string(answer) + "k";
            (void)!::write(master, reply.data(), reply.size());
        }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ::close(master);
    return output;
}

TEST(TerminalConsole, SynchronizedOutputFromTheTerminalsAnswer) {
    struct Case {
        const char* answer;
        bool wrapped;
    };
    const Case cases[] = {
        {"\x1b[?2026;2$y", true},   // known to it, reset now
        {"\x1b[?2026;1$y", true},   // known, set
        {"\x1b[?2026;0$y", false},  // not known
        {"", false},                // no answer at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.answer)));
        int status = 0;
        const std::string output = outputWithAnswer(c.answer, status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << output;
        const std::size_t mark = output.find(MARK);
        ASSERT_NE(mark, std::string::npos) << output;
        EXPECT_EQ(output.find(QUESTION), output.rfind(QUESTION)) << "asked once";
        const std::string_view first = std::string_view(output).substr(0, mark);
        const std::string_view second = std::string_view(output).substr(mark + MARK.size());
        EXPECT_EQ(first.find(BEGIN_SYNCHRONIZED), std::string_view::npos) << "the first frame waits for nothing";
        EXPECT_EQ(second.find(BEGIN_SYNCHRONIZED) == 0, c.wrapped) << testing::PrintToString(std::string(second));
        EXPECT_EQ(second.find("\x1b[?2026l") != std::string_view::npos, c.wrapped);
    }
}

}  // namespace
