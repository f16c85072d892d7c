// What the bytes a terminal sends mean: key strings of the console layer
// (one byte, or 255 and a PC scan code), mouse events, and the suspend key.
// Pure: the caller owns the bytes, the clock and the Esc timer.
#pragma once

#include "toolkit/terminal/described_keys.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class DecodeStatus {
    COMPLETE,  // `length` bytes make the input below
    PARTIAL,   // the bytes may start a sequence: wait for more
    NO_MATCH,  // `length` bytes are a sequence no table knows: drop them
};

// MODE_REPORT: a terminal's answer to a DECRQM question about a private mode.
enum class InputKind { NOTHING, KEY, MOUSE, SUSPEND, MODE_REPORT };

enum class MouseAction { PRESS, RELEASE, MOVE, WHEEL_AWAY, WHEEL_TOWARD };

// Buttons as the console layer counts them: bit 0 left, bit 1 right, bit 2
// middle.  A release from the X10 form does not say which button it was and
// carries all three bits.
struct MouseEvent {
    MouseAction action = MouseAction::MOVE;
    int buttons = 0;
    int column = 0;  // 0-based cell
    int row = 0;
};

struct DecodedInput {
    DecodeStatus status = DecodeStatus::PARTIAL;
    std::size_t length = 0;
    InputKind kind = InputKind::NOTHING;
    std::string key;     // for KEY
    MouseEvent mouse{};  // for MOUSE
    // For MODE_REPORT, "CSI ? mode ; value $ y": value 0 for a mode the
    // terminal does not know, 1 set, 2 reset, 3 always set, 4 always reset.
    int reportMode = 0;
    int reportValue = 0;
};

// Decodes the input at the front of `bytes`.  `utf8` says the terminal sends
// UTF-8 text; otherwise every byte of 128 and above is a key of its own.
// `atEnd` says no byte will join these any more (the Esc timer ran out):
// then nothing is PARTIAL, a lone Esc is the Esc key and a cut-off sequence
// is dropped.  A sequence the terminal's description gives to a key
// (`described`) is that key, whatever the grammar of other terminals would
// make of it.
DecodedInput decodeInput(std::string_view bytes, bool utf8, bool atEnd, std::span<const DescribedKey> described = {});

// The keys of a description that the grammar of other terminals reads
// otherwise (as another key, or as none): only those need looking up
// before it, so that a description that agrees with it costs nothing.
std::vector<DescribedKey> keysReadOtherwise(std::vector<DescribedKey> described);
