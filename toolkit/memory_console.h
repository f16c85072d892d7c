// The in-memory console: a device whose input is a script and whose clock
// is set by the caller, so every test of the controls, the view and the main
// screen runs the real loops without a terminal.
#pragma once

#include "toolkit/console_device.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class MemoryConsole : public ConsoleDevice {
public:
    explicit MemoryConsole(int columns = 80, int rows = 50);

    // Script.
    void pushKey(std::string_view key);
    void pushMouse(int column, int row, int wheel, int buttons);
    void setTime(double seconds) { clock = seconds; }
    void advance(double seconds) { clock += seconds; }
    void resize(int columns, int rows);
    void raiseEvents(unsigned events) { pendingEvents |= events; }
    // Called when a loop waits with nothing queued; it may push more input.
    // Without one (or when it pushes nothing) a wait without a limit means
    // the script ran out, which ends the test program with a message.
    std::function<void()> onIdle;

    // What a test reads back.
    int presentCount() const { return presents; }
    int startCount() const { return starts; }
    int stopCount() const { return stops; }
    int waitCount() const { return waits; }
    int forgetCount() const { return forgets; }
    bool inputPending() const { return !keys.empty() || !mouse.empty(); }
    bool eventsPending() const { return pendingEvents != 0; }
    const std::vector<ScreenCell>& shownCells() const { return shown; }
    // Cells that a frame's damage said were unchanged but were not: a fault
    // of the screen layer's bookkeeping, which the fixtures check is 0.
    long damageFaultCount() const { return damageFaults; }

    // ConsoleDevice.
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int columns() override { return width; }
    int rows() override { return height; }
    std::string readKey() override;
    bool keyWaiting() override { return !keys.empty(); }
    MouseReading readMouse() override;
    void present(const ScreenFrame& frame) override;
    int wait(double seconds) override;
    double now() override { return clock; }
    unsigned takeEvents() override;
    void forgetShown() override { ++forgets; }

private:
    int width;
    int height;
    double clock = 0.0;
    std::deque<std::string> keys;
    std::deque<MouseReading> mouse;
    MouseReading lastReading;
    unsigned pendingEvents = 0;
    int presents = 0;
    int starts = 0;
    int stops = 0;
    int waits = 0;
    int forgets = 0;
    long idleWaits = 0;
    long damageFaults = 0;
    std::vector<ScreenCell> shown;
};
