// What the terminfo database says of a terminal type: the keys it sends,
// whether it shows colours and bold, the strings that switch its keypad
// into the mode its key descriptions hold for, and the few output
// capabilities that make a redraw shorter.
#pragma once

#include "toolkit/terminal/described_keys.h"

#include <string>
#include <string_view>
#include <vector>

struct TerminalDescription {
    bool found = false;
    int colours = -1;  // colors#; -1 where the entry gives none
    bool bold = false;
    std::string keypadOn;   // smkx
    std::string keypadOff;  // rmkx
    bool backgroundErase = false;  // bce: erasing fills with the current background colour
    bool eraseCharacters = false;  // ech is "CSI n X"
    bool eraseLine = false;        // el is "CSI K"
    // rep is ECMA-48's REP as xterm has it: the character, then "CSI n-1 b".
    bool repeat = false;
    // The sequences starting with ESC that the entry gives to a key the
    // console layer has a key string for.
    std::vector<DescribedKey> keys;
};

// The entry of `term` in the terminfo database the environment names; an
// entry not found leaves `found` false and everything else empty.
TerminalDescription readTerminalDescription(std::string_view term);
