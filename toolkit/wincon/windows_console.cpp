#include "toolkit/wincon/windows_console.h"

#include "toolkit/console_keys.h"
#include "toolkit/console_size.h"
#include "helpfile/code_page_437.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <exception>
#include <new>
#include <vector>

namespace {

constexpr int VIEWER_COLUMNS = 80;
constexpr int VIEWER_ROWS = 50;
// Records taken from the input queue per call, and calls per pass: a burst
// longer than that (a paste) is taken over several passes.
constexpr DWORD RECORDS_PER_READ = 128;
constexpr int READS_PER_PASS = 16;
// A reader that stops taking keys or readings must not make a queue grow
// without end; past these the oldest are dropped.
constexpr std::size_t MAX_QUEUED_KEYS = 4096;
constexpr std::size_t MAX_QUEUED_READINGS = 1024;
// A held key's record counts its repeats; a stuck count cannot flood the queue.
constexpr WORD MAX_REPEAT = 64;
// Cells per ReadConsoleOutputW or WriteConsoleOutputW of the saved buffer:
// older consoles refuse one call of more than 64 KB.
constexpr int CELLS_PER_TRANSFER = 8000;
// How long a console being closed waits for the console to be put back
// before the system ends the process anyway (it allows about five seconds).
constexpr DWORD CLOSE_GRACE_MS = 4000;

constexpr DWORD INPUT_MODE = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

// Each byte's code page 437 character, so that no byte of a page reaches
// the console as a control: the wide call draws what it is given.
const std::array<wchar_t, 256>& glyphs() {
    static const std::array<wchar_t, 256> table = [] {
        std::array<wchar_t, 256> built{};
        for (int byte = 0; byte < 256; ++byte) built[std::size_t(byte)] = wchar_t(cp437ToUnicode(std::uint8_t(byte)));
        return built;
    }();
    return table;
}

// What the control handler, which runs on a thread of its own, shares with
// the device: a request to leave, an event that wakes a wait, and one that
// tells a closing console that the console is back as it was.
struct ControlState {
    std::atomic<bool> leave{false};
    HANDLE wake = nullptr;
    HANDLE restored = nullptr;
};
ControlState control;

BOOL WINAPI onControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // Ctrl+C reaches the viewer as a key; one that comes as a signal
        // (Ctrl+Break, or sent by another program) ends the viewer as a
        // hangup does, through the loops, so the console is put back.
        control.leave = true;
        SetEvent(control.wake);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: wait until the main thread
        // has put the console back.
        control.leave = true;
        SetEvent(control.wake);
        WaitForSingleObject(control.restored, CLOSE_GRACE_MS);
        return TRUE;
    default: return FALSE;
    }
}

// The device that holds the console, for the ways out that pass by its
// destructor: an exception that nothing caught, a fault that no handler
// took.  Either puts the console back before the process ends.
class WindowsConsole;
WindowsConsole* holder = nullptr;
std::terminate_handler previousTerminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
[[noreturn]] void onTerminate();
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception);

// The console as the user had it.
struct SavedConsole {
    bool saved = false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    bool cursorKnown = false;
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    std::vector<CHAR_INFO> cells;
};

ConsoleExtent extentOf(COORD size) { return {size.X, size.Y}; }
ConsoleExtent windowExtent(const SMALL_RECT& window) {
    return {window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}
ConsoleAnswer answerOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return {extentOf(info.dwSize), info.srWindow.Left, info.srWindow.Top, windowExtent(info.srWindow)};
}

class WindowsConsole final : public ConsoleDevice {
public:
    WindowsConsole(HANDLE input, HANDLE output) : in(input), out(output) {
        control.leave = false;
        if (control.wake == nullptr) control.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (control.restored == nullptr) control.restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        refreshSize();
    }

    ~WindowsConsole() override { stop(); }

    void start() override {
        if (taken) return;
        ResetEvent(control.restored);
        saveConsole();
        SetConsoleCtrlHandler(onControl, TRUE);
        holder = this;
        previousTerminate = std::set_terminate(onTerminate);
        previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
        // Quick edit off (it would take the mouse), processed input off (so
        // that Ctrl+C arrives as a key), window and mouse input on.
        SetConsoleMode(in, INPUT_MODE);
        sizeForViewer();
        FlushConsoleInputBuffer(in);
        DWORD buttons = 0;
        hasMouse = hasMouse || (GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0);
        taken = true;
        shownValid = false;
        visibilityKnown = false;
        cursorColumn = cursorRow = -1;
        refreshSize();
    }

    void stop() override {
        if (!taken) return;
        taken = false;
        restoreConsole();
        SetConsoleCtrlHandler(onControl, FALSE);
        if (holder == this) {
            holder = nullptr;
            std::set_terminate(previousTerminate);
            SetUnhandledExceptionFilter(previousFilter);
        }
        SetEvent(control.restored);
    }

    int columns() override { return width; }
    int rows() override { return height; }

    std::string readKey() override {
        pump();
        if (keys.empty()) return std::string();
        std::string key = std::move(keys.front());
        keys.pop_front();
        return key;
    }

    MouseReading readMouse() override {
        pump();
        if (!hasMouse) return MouseReading{-1, -1, -1, -1};
        if (!readings.empty()) {
            lastTaken = readings.front();
            readings.pop_front();
        }
        return lastTaken;
    }

    void present(const ScreenFrame& frame) override {
        if (!taken) return;
        writeChangedRows(frame);
        placeCursor(frame);
    }

    int wait(double seconds) override {
        pump();
        if (ready()) return 1;
        const double limit = seconds < 0 ? HUGE_VAL : now() + seconds;
        for (;;) {
            const HANDLE handles[2] = {control.wake, in};
            WaitForMultipleObjects(taken ? 2 : 1, handles, FALSE, timeoutUntil(limit));
            pump();
            if (ready()) return 1;
            if (now() >= limit) return 0;
        }
    }

    double now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    unsigned takeEvents() override {
        collectControl();
        const unsigned result = events;
        events = 0;
        return result;
    }

private:
    bool ready() {
        collectControl();
        return !keys.empty() || !readings.empty() || events != 0;
    }

    DWORD timeoutUntil(double limit) {
        if (limit == HUGE_VAL) return INFINITE;
        // Rounded up, so the wait never ends just before its time and spins.
        const double milliseconds = std::ceil((limit - now()) * 1000.0);
        return DWORD(std::clamp(milliseconds, 0.0, double(INFINITE - 1)));
    }

    void collectControl() {
        if (control.leave.load() && !leftOnRequest) {
            leftOnRequest = true;
            events |= SCREEN_HANGUP;
        }
    }

    // --- Input -----------------------------------------------------------

    // Takes every record the console has queued, without waiting.
    void pump() {
        collectControl();
        if (!taken) return;
        INPUT_RECORD records[RECORDS_PER_READ];
        for (int round = 0; round < READS_PER_PASS; ++round) {
            DWORD queued = 0;
            if (!GetNumberOfConsoleInputEvents(in, &queued) || queued == 0) return;
            DWORD got = 0;
            if (!ReadConsoleInputW(in, records, std::min(queued, RECORDS_PER_READ), &got) || got == 0) return;
            for (DWORD i = 0; i < got; ++i) take(records[i]);
        }
    }

    void take(const INPUT_RECORD& record) {
        switch (record.EventType) {
        case KEY_EVENT: {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const std::string bytes =
                translateConsoleKey({key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode,
                                     char16_t(key.uChar.UnicodeChar), key.dwControlKeyState});
            if (bytes.empty()) return;
            const WORD repeats = std::clamp<WORD>(key.wRepeatCount, 1, MAX_REPEAT);
            for (WORD i = 0; i < repeats; ++i) {
                if (keys.size() == MAX_QUEUED_KEYS) keys.pop_front();
                keys.push_back(bytes);
            }
            return;
        }
        case MOUSE_EVENT: {
            const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
            hasMouse = true;  // a console that said it had none was wrong
            mouseState = nextMouseReading(mouseState, {mouse.dwMousePosition.X - layout.left,
                                                       mouse.dwMousePosition.Y - layout.top, mouse.dwButtonState,
                                                       mouse.dwEventFlags});
            if (readings.size() == MAX_QUEUED_READINGS) readings.pop_front();
            readings.push_back(mouseState);
            return;
        }
        case WINDOW_BUFFER_SIZE_EVENT: {
            // The screen (the buffer, or the window where the console is
            // followed) changed: a new size is laid out and painted again,
            // as a resized terminal is; a window that only moved is painted
            // again where it now is.
            const ConsoleLayout before = layout;
            refreshSize();
            if (layout == before) return;
            events |= layout.size == before.size ? SCREEN_REPAINT : SCREEN_RESIZED;
            shownValid = false;
            return;
        }
        default: return;  // focus and menu records
        }
    }

    // --- Output ----------------------------------------------------------

    static bool sameCell(const ScreenCell& a, const ScreenCell& b) {
        return a.character == b.character && (a.attribute & 0xFF) == (b.attribute & 0xFF);
    }

    // One write of the band from the first row that changed to the last.
    void writeChangedRows(const ScreenFrame& frame) {
        const int w = frame.width, h = frame.height;
        if (w <= 0 || h <= 0 || frame.cells.size() < std::size_t(w) * std::size_t(h)) return;
        const bool sameSize = shownValid && shownWidth == w && shownHeight == h;
        auto rowChanged = [&](int row) {
            if (!sameSize) return true;
            const std::size_t at = std::size_t(row) * std::size_t(w);
            const ScreenCell* cells = frame.row(row);
            for (int column = 0; column < w; ++column)
                if (!sameCell(cells[column], shown[at + std::size_t(column)])) return true;
            return false;
        };
        int first = 0;
        while (first < h && !rowChanged(first)) ++first;
        if (first == h) return;
        int last = h - 1;
        while (last > first && !rowChanged(last)) --last;

        const std::size_t bandCells = std::size_t(last - first + 1) * std::size_t(w);
        try {
            if (band.size() < bandCells) band.resize(bandCells);
            if (!sameSize) shown.assign(std::size_t(w) * std::size_t(h), ScreenCell{0, 0});
        } catch (const std::bad_alloc&) {
            shownValid = false;
            return;
        }
        const auto& table = glyphs();
        for (std::size_t i = 0; i < bandCells; ++i) {
            const ScreenCell& cell = frame.row(first + int(i / std::size_t(w)))[i % std::size_t(w)];
            band[i].Char.UnicodeChar = table[cell.character];
            band[i].Attributes = WORD(cell.attribute & 0xFF);
        }
        // The frame is the layout's size: on the visible window where the
        // console is followed, so nothing is drawn outside it.
        SMALL_RECT region{SHORT(layout.left), SHORT(layout.top + first), SHORT(layout.left + w - 1),
                          SHORT(layout.top + last)};
        if (!WriteConsoleOutputW(out, band.data(), COORD{SHORT(w), SHORT(last - first + 1)}, COORD{0, 0}, &region)) {
            shownValid = false;
            return;
        }
        for (int row = first; row <= last; ++row)
            std::copy_n(frame.row(row), w, shown.begin() + std::ptrdiff_t(std::size_t(row) * std::size_t(w)));
        shownWidth = w;
        shownHeight = h;
        shownValid = true;
    }

    void placeCursor(const ScreenFrame& frame) {
        if (frame.cursorVisible && (frame.cursorColumn != cursorColumn || frame.cursorRow != cursorRow)) {
            const COORD at{SHORT(layout.left + frame.cursorColumn), SHORT(layout.top + frame.cursorRow)};
            if (SetConsoleCursorPosition(out, at)) {
                cursorColumn = frame.cursorColumn;
                cursorRow = frame.cursorRow;
            }
        }
        if (visibilityKnown && frame.cursorVisible == cursorVisible) return;
        // Showing or hiding keeps the cursor's size.
        CONSOLE_CURSOR_INFO info{};
        if (!GetConsoleCursorInfo(out, &info)) return;
        info.bVisible = frame.cursorVisible ? TRUE : FALSE;
        if (SetConsoleCursorInfo(out, &info)) {
            cursorVisible = frame.cursorVisible;
            visibilityKnown = true;
        }
    }

    // --- Size, save and restore ------------------------------------------

    // The size the viewer lays itself out to: the buffer, or the visible
    // window where the console kept its own size.
    void refreshSize() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(out, &info)) return;
        layout = layout.followsWindow ? windowLayout(answerOf(info)) : ConsoleLayout{0, 0, extentOf(info.dwSize), false};
        width = layout.size.columns;
        height = layout.size.rows;
    }

    // Sizes the console for the viewer and reads back what it did: a host
    // that leaves its window as it was (Windows Terminal) is followed.
    void sizeForViewer() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(out, &info)) return;
        const ConsoleSizeGoal goal = consoleSizeGoal(extentOf(GetLargestConsoleWindowSize(out)),
                                                     {VIEWER_COLUMNS, VIEWER_ROWS}, {VIEWER_COLUMNS, VIEWER_ROWS});
        setConsoleSize(VIEWER_COLUMNS, VIEWER_ROWS, VIEWER_COLUMNS, VIEWER_ROWS);
        if (!GetConsoleScreenBufferInfo(out, &info)) return;
        layout = chooseConsoleLayout(goal, answerOf(info));
    }

    void applySize(ConsoleExtent window, ConsoleExtent buffer) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(out, &info)) return;
        const ConsoleExtent largest = extentOf(GetLargestConsoleWindowSize(out));
        for (const ConsoleSizeStep& step :
             planConsoleSize(extentOf(info.dwSize), windowExtent(info.srWindow), largest, window, buffer)) {
            if (step.kind == ConsoleSizeStep::SET_BUFFER) {
                SetConsoleScreenBufferSize(out, COORD{SHORT(step.extent.columns), SHORT(step.extent.rows)});
            } else {
                SMALL_RECT rect{0, 0, SHORT(step.extent.columns - 1), SHORT(step.extent.rows - 1)};
                SetConsoleWindowInfo(out, TRUE, &rect);
            }
        }
    }

    void setConsoleSize(int windowColumns, int windowRows, int bufferColumns, int bufferRows) {
        applySize({windowColumns, windowRows}, {bufferColumns, bufferRows});
    }

    // Moves the saved cells in bands of rows, one console call a band.
    bool transferSaved(bool write) {
        const int w = saved.info.dwSize.X, h = saved.info.dwSize.Y;
        const int rowsPerCall = std::max(1, CELLS_PER_TRANSFER / std::max(1, w));
        for (int top = 0; top < h; top += rowsPerCall) {
            const int count = std::min(rowsPerCall, h - top);
            SMALL_RECT region{0, SHORT(top), SHORT(w - 1), SHORT(top + count - 1)};
            CHAR_INFO* cells = saved.cells.data() + std::size_t(top) * std::size_t(w);
            const COORD size{SHORT(w), SHORT(count)};
            const BOOL ok = write ? WriteConsoleOutputW(out, cells, size, COORD{0, 0}, &region)
                                  : ReadConsoleOutputW(out, cells, size, COORD{0, 0}, &region);
            if (!ok) return false;
        }
        return true;
    }

    void saveConsole() {
        saved.saved = false;
        GetConsoleMode(in, &saved.inputMode);
        GetConsoleMode(out, &saved.outputMode);
        saved.cursorKnown = GetConsoleCursorInfo(out, &saved.cursor) != FALSE;
        if (!GetConsoleScreenBufferInfo(out, &saved.info)) return;
        try {
            saved.cells.resize(std::size_t(saved.info.dwSize.X) * std::size_t(saved.info.dwSize.Y));
        } catch (const std::bad_alloc&) {
            return;
        }
        saved.saved = transferSaved(false);
    }

    // The buffer, its cells, the window where it was, the cursor and the
    // modes.  Without a saved copy only the modes and the cursor come back.
    void restoreConsole() {
        if (saved.saved) {
            // A console that kept its own size is left with the buffer as
            // found: no sizing call, which a pseudo-console host may take
            // badly (SetConsoleWindowInfo has garbled its output).
            if (!layout.followsWindow) applySize(windowExtent(saved.info.srWindow), extentOf(saved.info.dwSize));
            transferSaved(true);
            // The window goes back to where the user had scrolled it, so the
            // prompt they left is in sight.
            if (!layout.followsWindow) SetConsoleWindowInfo(out, TRUE, &saved.info.srWindow);
            SetConsoleCursorPosition(out, saved.info.dwCursorPosition);
        }
        layout = ConsoleLayout{};
        // A viewer that hid the cursor must not leave the shell without one.
        if (saved.cursorKnown) SetConsoleCursorInfo(out, &saved.cursor);
        SetConsoleMode(in, saved.inputMode);
        SetConsoleMode(out, saved.outputMode);
        saved.cells.clear();
        saved.cells.shrink_to_fit();
        saved.saved = false;
    }

    HANDLE in;
    HANDLE out;
    bool taken = false;
    bool leftOnRequest = false;
    unsigned events = 0;
    int width = VIEWER_COLUMNS;
    int height = VIEWER_ROWS;
    ConsoleLayout layout;  // where the viewer's screen lies in the buffer

    SavedConsole saved;

    std::deque<std::string> keys;
    std::deque<MouseReading> readings;
    MouseReading mouseState{};
    MouseReading lastTaken{};
    bool hasMouse = false;

    std::vector<ScreenCell> shown;
    std::vector<CHAR_INFO> band;
    bool shownValid = false;
    int shownWidth = 0;
    int shownHeight = 0;
    bool visibilityKnown = false;
    bool cursorVisible = true;
    int cursorColumn = -1;
    int cursorRow = -1;
};

void onTerminate() {
    const std::terminate_handler next = previousTerminate;
    if (holder != nullptr) holder->stop();
    if (next != nullptr) next();
    std::abort();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    const LPTOP_LEVEL_EXCEPTION_FILTER next = previousFilter;
    if (holder != nullptr) holder->stop();
    return next != nullptr ? next(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

std::unique_ptr<ConsoleDevice> openWindowsConsole(std::string* whyNot) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode) ||
        !GetConsoleScreenBufferInfo(out, &info)) {
        if (whyNot) *whyNot = "dravik: standard input and output must be a console";
        return nullptr;
    }
    try {
        return std::make_unique<WindowsConsole>(in, out);
    } catch (const std::bad_alloc&) {
        if (whyNot) *whyNot = "dravik: out of memory";
        return nullptr;
    }
}
