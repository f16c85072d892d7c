// The terminal's input between the bytes read and the keys and mouse
// readings handed out: bytes wait here until they make a whole key, and a
// lone Esc becomes the Esc key once no byte has followed it for ESC_DELAY.
// Time is passed in, so the tests drive the timer themselves.
#pragma once

#include "toolkit/console_device.h"
#include "toolkit/terminal/mouse_queue.h"

#include "toolkit/terminal/described_keys.h"

#include <deque>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

class TerminalInput {
public:
    // Long enough for the rest of a sequence to follow its ESC over a slow
    // link (an SSH hop may hold bytes of one key 60 ms apart), short enough
    // that the Esc key does not feel late: the figure editors settled on.
    static constexpr double ESC_DELAY = 0.1;  // seconds

    // `described`: the keys of the terminal's description, which win over
    // what other terminals mean by the same bytes.
    explicit TerminalInput(bool utf8, std::vector<DescribedKey> described = {});

    // Bytes read from the terminal at time `now` (seconds).
    void feed(std::string_view bytes, double now);

    // Settles the waiting bytes once ESC_DELAY has passed since the last one.
    void expire(double now);

    // When expire() will settle the waiting bytes; negative when none wait.
    double deadline() const;

    bool hasInput() const { return !keys.empty() || !mouse.empty(); }
    bool hasKey() const { return !keys.empty(); }
    std::string takeKey();  // "" when none waits
    MouseReading takeMouse() { return mouse.take(); }

    // True once for each Ctrl+Z since the last call.
    bool takeSuspend();

    // The terminal's answer about private `mode` since the last call: the
    // DECRQM value (0 not known to it, 1 set, 2 reset, 3 always set, 4
    // always reset), or -1 where none came.
    int takeModeReport(int mode);

private:
    // Pasted text may be long, but not without limit.
    static constexpr std::size_t MAX_QUEUED_KEYS = 65536;

    void decodePending(bool atEnd);

    bool utf8;
    std::vector<DescribedKey> described;
    std::string pending;
    double lastByteTime = 0.0;
    std::deque<std::string> keys;
    MouseQueue mouse;
    int suspends = 0;
    // The last answer for each mode asked about; a terminal answers once.
    std::vector<std::pair<int, int>> modeReports;
};
