// The mouse as the console layer reads it: one reading per call, in the
// order the events came, so that a press and a release that arrived in one
// read are still seen as a pressed reading and then a released one.
#pragma once

#include "toolkit/console_device.h"
#include "toolkit/terminal/key_decoder.h"

#include <deque>

class MouseQueue {
public:
    // Turns one event into the reading after it: the pointer's cell, the
    // buttons held (kept here, since a release names one button at most)
    // and the running wheel count.
    void apply(const MouseEvent& event);

    bool empty() const { return queue.empty(); }

    // The oldest reading not yet taken; with none left, the last one again.
    // Before any event: column 0, row 0, wheel 0, no buttons.
    MouseReading take();

private:
    // A reader that stops taking readings must not make the queue grow
    // without end; past this many the oldest readings are dropped.
    static constexpr std::size_t MAX_QUEUED = 1024;

    MouseReading state;  // after the newest event
    MouseReading last;   // the reading take() gave last
    std::deque<MouseReading> queue;
};
