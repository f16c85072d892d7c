#include "toolkit/terminal/key_decoder.h"

#include "toolkit/keys.h"
#include "toolkit/pc_scan_codes.h"
#include "toolkit/terminal/glyph_table.h"

#include <array>
#include <cstdint>

namespace {

constexpr char ESC = '\x1b';

// A sequence longer than this without its final byte is junk, not a key.
constexpr std::size_t MAX_SEQUENCE = 32;

// --- Keys and their scan codes ----------------------------------------------

using enum PcKey;

// Modifier bits as xterm counts them in its parameter (value - 1); Meta
// (8) is taken as Alt.
enum : unsigned { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8 };

// Ctrl wins over Alt, Alt over Shift: a PC keyboard reports one of them.
// Where the PC has no code for the form, the key alone is given instead.
int scanCodeOf(PcKey key, unsigned modifiers) {
    const PcScanCodes& codes = pcScanCodes(key);
    int code = 0;
    if (modifiers & MOD_CTRL)
        code = codes.ctrl;
    else if (modifiers & (MOD_ALT | MOD_META))
        code = codes.alt;
    else if (modifiers & MOD_SHIFT)
        code = codes.shift;
    return code ? code : codes.plain;
}

// --- What terminals send ----------------------------------------------------

// CSI and SS3 sequences that end in a letter: ESC [ A, ESC [ 1 ; 5 D,
// ESC O P, ESC O 5 P, ESC O 1 ; 5 P.
struct FinalKey {
    char final;
    PcKey key;
    unsigned modifiers;
};
constexpr FinalKey CSI_FINALS[] = {
    {'A', UP, 0},
    {'B', DOWN, 0},
    {'C', RIGHT, 0},
    {'D', LEFT, 0},
    {'E', CENTER, 0},
    {'F', END, 0},
    {'G', CENTER, 0},
    {'H', HOME, 0},
    {'P', F1, 0},
    {'Q', F2, 0},
    {'R', F3, 0},
    {'S', F4, 0},
    {'Z', TAB, MOD_SHIFT},
    // rxvt: shifted cursor keys
    {'a', UP, MOD_SHIFT},
    {'b', DOWN, MOD_SHIFT},
    {'c', RIGHT, MOD_SHIFT},
    {'d', LEFT, MOD_SHIFT},
};
constexpr FinalKey SS3_FINALS[] = {
    {'A', UP, 0},
    {'B', DOWN, 0},
    {'C', RIGHT, 0},
    {'D', LEFT, 0},
    {'E', CENTER, 0},
    {'F', END, 0},
    {'H', HOME, 0},
    {'P', F1, 0},
    {'Q', F2, 0},
    {'R', F3, 0},
    {'S', F4, 0},
    // rxvt: Ctrl with the cursor keys
    {'a', UP, MOD_CTRL},
    {'b', DOWN, MOD_CTRL},
    {'c', RIGHT, MOD_CTRL},
    {'d', LEFT, MOD_CTRL},
};

// The keypad in application mode sends SS3 and a letter for each key.
struct FinalCharacter {
    char final;
    char character;
};
constexpr FinalCharacter SS3_KEYPAD[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'},
    {'q', '1'},  {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// CSI number ~ (VT220, xterm, the Linux console, rxvt, PuTTY).  Home and End
// are 1 and 4 on the Linux console, screen and PuTTY, 7 and 8 on rxvt; 25 to
// 34 are the VT220's F13 to F20, which rxvt and the Linux console send for
// Shift with F3 to F10.
struct NumberKey {
    int number;
    PcKey key;
    unsigned modifiers;
};
constexpr NumberKey CSI_NUMBERS[] = {
    {1, HOME, 0},        {2, INSERT, 0},      {3, DELETE, 0},       {4, END, 0},         {5, PAGE_UP, 0},
    {6, PAGE_DOWN, 0},   {7, HOME, 0},        {8, END, 0},          {11, F1, 0},         {12, F2, 0},
    {13, F3, 0},         {14, F4, 0},         {15, F5, 0},          {17, F6, 0},         {18, F7, 0},
    {19, F8, 0},         {20, F9, 0},         {21, F10, 0},         {23, F11, 0},        {24, F12, 0},
    {25, F3, MOD_SHIFT}, {26, F4, MOD_SHIFT}, {28, F5, MOD_SHIFT},  {29, F6, MOD_SHIFT}, {31, F7, MOD_SHIFT},
    {32, F8, MOD_SHIFT}, {33, F9, MOD_SHIFT}, {34, F10, MOD_SHIFT},
};

// The last byte of a CSI number sequence: xterm ends it in ~ and carries its
// modifiers as a parameter; rxvt puts them in the last byte.
struct NumberSuffix {
    char final;
    unsigned modifiers;
};
constexpr NumberSuffix NUMBER_SUFFIXES[] = {
    {'~', 0},
    {'$', MOD_SHIFT},
    {'^', MOD_CTRL},
    {'@', MOD_CTRL | MOD_SHIFT},
};

// Sequences that fit no grammar above.
struct FixedSequence {
    std::string_view bytes;
    PcKey key;
    unsigned modifiers = 0;
};
constexpr FixedSequence FIXED_SEQUENCES[] = {
    // the Linux console's F1 to F5
    {"\x1b[[A", F1},
    {"\x1b[[B", F2},
    {"\x1b[[C", F3},
    {"\x1b[[D", F4},
    {"\x1b[[E", F5},
    // the Linux console's Shift+Tab
    {"\x1b\t", TAB, MOD_SHIFT},
};

// --- Results ----------------------------------------------------------------

DecodedInput partial() { return DecodedInput{}; }

DecodedInput dropped(std::size_t length) {
    DecodedInput result;
    result.status = DecodeStatus::NO_MATCH;
    result.length = length;
    return result;
}

DecodedInput ignored(std::size_t length) {
    DecodedInput result;
    result.status = DecodeStatus::COMPLETE;
    result.length = length;
    return result;
}

DecodedInput keyResult(std::string key, std::size_t length) {
    DecodedInput result;
    result.status = DecodeStatus::COMPLETE;
    result.length = length;
    result.kind = InputKind::KEY;
    result.key = std::move(key);
    return result;
}

DecodedInput byteKey(unsigned char byte, std::size_t length) { return keyResult(std::string(1, char(byte)), length); }

DecodedInput namedKey(PcKey key, unsigned modifiers, std::size_t length) {
    return keyResult(extendedKey(scanCodeOf(key, modifiers)), length);
}

DecodedInput mouseResult(MouseEvent event, std::size_t length) {
    DecodedInput result;
    result.status = DecodeStatus::COMPLETE;
    result.length = length;
    result.kind = InputKind::MOUSE;
    result.mouse = event;
    return result;
}

// --- Sequence grammar -------------------------------------------------------

// The parameters of a CSI or SS3 sequence: up to four numbers, -1 for one
// left out.  Larger numbers are capped; nothing a terminal sends is that big.
struct Parameters {
    std::array<int, 4> values{-1, -1, -1, -1};
    int count = 0;

    int operator[](int index) const { return index < count ? values[std::size_t(index)] : -1; }
};

Parameters parseParameters(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    parameters.count = 1;
    for (char c : text) {
        if (c == ';' || c == ':') {
            if (parameters.count == int(parameters.values.size())) break;
            ++parameters.count;
            continue;
        }
        int& value = parameters.values[std::size_t(parameters.count - 1)];
        if (value < 0) value = 0;
        if (value < 100000) value = value * 10 + (c - '0');
    }
    return parameters;
}

// xterm's modifier parameter: 1 + the modifier bits.
unsigned modifiersOf(int parameter) { return parameter > 1 ? unsigned(parameter - 1) : 0; }

bool isParameterByte(char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }
bool isPrivateMarker(char c) { return c == '<' || c == '=' || c == '>' || c == '?'; }
// rxvt ends a Shift sequence in '$', which ECMA-48 counts as an
// intermediate byte; no terminal sends '$' as an intermediate in input.
bool isFinalByte(char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F && c != '$'; }

// Where a CSI or SS3 sequence that starts at `start` ends: the index of its
// final byte, or bytes.size() while it is cut off, or the index of the byte
// that broke it off (a control byte or another ESC) as a negative value - 1.
long findFinal(std::string_view bytes, std::size_t start, bool allowMarker) {
    std::size_t i = start;
    if (allowMarker && i < bytes.size() && isPrivateMarker(bytes[i])) ++i;
    while (i < bytes.size() && isParameterByte(bytes[i])) ++i;
    while (i < bytes.size() && isIntermediateByte(bytes[i])) ++i;
    if (i >= bytes.size()) return long(bytes.size());
    if (!isFinalByte(bytes[i])) return -long(i) - 1;
    return long(i);
}

// SGR mouse report: ESC [ < button ; column ; row, M for a press or a move,
// m for a release; coordinates count from 1.
DecodedInput decodeSgrMouse(const Parameters& p, char final, std::size_t length) {
    if (p.count < 3) return dropped(length);
    MouseEvent event;
    event.column = p[1] > 0 ? p[1] - 1 : 0;
    event.row = p[2] > 0 ? p[2] - 1 : 0;
    const int code = p[0] < 0 ? 0 : p[0];
    constexpr int BUTTON_BITS[4] = {1, 4, 2, 0};  // left, middle, right, none
    if (code & 128) return ignored(length);       // buttons 8 to 11
    if (code & 64) {
        if ((code & 3) > 1) return ignored(length);  // the horizontal wheel
        event.action = (code & 3) == 0 ? MouseAction::WHEEL_AWAY : MouseAction::WHEEL_TOWARD;
        return mouseResult(event, length);
    }
    event.buttons = BUTTON_BITS[code & 3];
    if (final == 'm')
        event.action = MouseAction::RELEASE;
    else if ((code & 32) || event.buttons == 0)
        event.action = MouseAction::MOVE;
    else
        event.action = MouseAction::PRESS;
    return mouseResult(event, length);
}

// X10 mouse report: ESC [ M and three bytes, each the value + 32, the
// coordinates counting from 1.  A release does not say which button.
DecodedInput decodeX10Mouse(std::string_view bytes, std::size_t start) {
    auto value = [&](std::size_t i) { return int(static_cast<unsigned char>(bytes[start + i])) - 32; };
    const int code = value(0);
    MouseEvent event;
    event.column = value(1) > 0 ? value(1) - 1 : 0;
    event.row = value(2) > 0 ? value(2) - 1 : 0;
    const std::size_t length = start + 3;
    constexpr int BUTTON_BITS[4] = {1, 4, 2, 7};
    if (code < 0 || (code & 128)) return ignored(length);
    if (code & 64) {
        if ((code & 3) > 1) return ignored(length);
        event.action = (code & 3) == 0 ? MouseAction::WHEEL_AWAY : MouseAction::WHEEL_TOWARD;
        return mouseResult(event, length);
    }
    event.buttons = BUTTON_BITS[code & 3];
    if (code & 32) {
        event.action = MouseAction::MOVE;
        event.buttons = 0;
    } else {
        event.action = (code & 3) == 3 ? MouseAction::RELEASE : MouseAction::PRESS;
    }
    return mouseResult(event, length);
}

DecodedInput lookUpNumber(const Parameters& p, char final, std::size_t length, unsigned extra) {
    unsigned suffixModifiers = 0;
    bool suffixKnown = false;
    for (const NumberSuffix& suffix : NUMBER_SUFFIXES)
        if (suffix.final == final) {
            suffixModifiers = suffix.modifiers;
            suffixKnown = true;
        }
    if (!suffixKnown) return dropped(length);
    for (const NumberKey& entry : CSI_NUMBERS)
        if (entry.number == p[0])
            return namedKey(entry.key, entry.modifiers | suffixModifiers | modifiersOf(p[1]) | extra, length);
    return dropped(length);
}

// The modifier of a letter sequence is its last parameter: ESC [ 1 ; 5 D,
// ESC O 5 P, ESC O 1 ; 5 P (the first parameter, where there are two, is 1).
unsigned letterModifiers(const Parameters& p) { return p.count > 0 ? modifiersOf(p[p.count - 1]) : 0; }

template <std::size_t N>
DecodedInput lookUpFinal(const FinalKey (&table)[N], const Parameters& p, char final, std::size_t length,
                         unsigned extra) {
    for (const FinalKey& entry : table)
        if (entry.final == final) return namedKey(entry.key, entry.modifiers | letterModifiers(p) | extra, length);
    return dropped(length);
}

// bytes starts with ESC [.
DecodedInput decodeCsi(std::string_view bytes, bool atEnd, unsigned extra) {
    // ESC [ [ and one letter: the Linux console's function keys; the ones
    // the fixed table does not know are dropped whole.
    if (bytes.size() > 2 && bytes[2] == '[') {
        if (bytes.size() < 4) return atEnd ? dropped(bytes.size()) : partial();
        return dropped(4);
    }
    const long end = findFinal(bytes, 2, true);
    if (end < 0) return dropped(std::size_t(-end - 1));
    if (std::size_t(end) >= bytes.size()) {
        if (bytes.size() >= MAX_SEQUENCE) return dropped(bytes.size());
        if (!atEnd) return partial();
        // ESC [ alone is what Alt+[ sends.
        return bytes.size() == 2 ? keyResult(extendedKey(PC_ALT_SCAN_CODES['[']), 2) : dropped(bytes.size());
    }
    const std::size_t finalAt = std::size_t(end);
    const std::size_t length = finalAt + 1;
    const char final = bytes[finalAt];
    const char marker = isPrivateMarker(bytes[2]) ? bytes[2] : 0;
    const Parameters p = parseParameters(bytes.substr(marker ? 3 : 2, finalAt - (marker ? 3 : 2)));

    if (marker == '<' && (final == 'M' || final == 'm')) return decodeSgrMouse(p, final, length);
    // An answer to a mode question: "$" here is an intermediate, and "y"
    // the final byte.
    if (marker == '?' && final == '$') {
        if (bytes.size() == length) return atEnd ? dropped(length) : partial();
        if (bytes[length] != 'y') return dropped(length);
        DecodedInput report = ignored(length + 1);
        report.kind = InputKind::MODE_REPORT;
        report.reportMode = p[0];
        report.reportValue = p[1];
        return report;
    }
    if (marker) return dropped(length);
    if (final == 'M' && p.count == 0) {
        if (bytes.size() < length + 3) return atEnd ? dropped(bytes.size()) : partial();
        return decodeX10Mouse(bytes, length);
    }
    if (final == '~' || final == '$' || final == '^' || final == '@') return lookUpNumber(p, final, length, extra);
    // A key that ends in a letter has no parameter, or 1, or 1 and its
    // modifiers; anything else (a cursor position report, say) is no key.
    const bool keyParameters = p.count == 0 || (p.count == 1 && p[0] == 1) || (p.count == 2 && p[0] <= 1);
    if (!keyParameters) return dropped(length);
    return lookUpFinal(CSI_FINALS, p, final, length, extra);
}

// bytes starts with ESC O.
DecodedInput decodeSs3(std::string_view bytes, bool atEnd, unsigned extra) {
    const long end = findFinal(bytes, 2, false);
    if (end < 0) return dropped(std::size_t(-end - 1));
    if (std::size_t(end) >= bytes.size()) {
        if (bytes.size() >= MAX_SEQUENCE) return dropped(bytes.size());
        if (!atEnd) return partial();
        // ESC O alone is what Alt+O (or Alt+Shift+O) sends.
        return bytes.size() == 2 ? keyResult(extendedKey(PC_ALT_SCAN_CODES['o']), 2) : dropped(bytes.size());
    }
    const std::size_t finalAt = std::size_t(end);
    const std::size_t length = finalAt + 1;
    const char final = bytes[finalAt];
    for (const FinalCharacter& entry : SS3_KEYPAD)
        if (entry.final == final) return byteKey(static_cast<unsigned char>(entry.character), length);
    return lookUpFinal(SS3_FINALS, parseParameters(bytes.substr(2, finalAt - 2)), final, length, extra);
}

// A fixed sequence that `bytes` starts with (COMPLETE), one that `bytes`
// may still grow into (PARTIAL), or none (NO_MATCH).
DecodedInput matchFixed(std::string_view bytes, unsigned extra) {
    bool growing = false;
    for (const FixedSequence& entry : FIXED_SEQUENCES) {
        if (bytes.substr(0, entry.bytes.size()) == entry.bytes) return namedKey(entry.key, entry.modifiers | extra, entry.bytes.size());
        if (entry.bytes.substr(0, bytes.size()) == bytes) growing = true;
    }
    return growing ? partial() : dropped(0);
}

// bytes starts with ESC.  `extra` holds Alt when an ESC came before this
// one: rxvt and others send Alt with a key that sends a sequence as ESC and
// that sequence.
DecodedInput decodeEscape(std::string_view bytes, bool atEnd, unsigned extra) {
    if (bytes.size() == 1) return atEnd ? byteKey(27, 1) : partial();
    const DecodedInput fixed = matchFixed(bytes, extra);
    if (fixed.status == DecodeStatus::COMPLETE) return fixed;
    if (fixed.status == DecodeStatus::PARTIAL && !atEnd) return fixed;

    const char second = bytes[1];
    if (second == '[') return decodeCsi(bytes, atEnd, extra);
    if (second == 'O') return decodeSs3(bytes, atEnd, extra);
    if (second == ESC && extra == 0) {
        if (bytes.size() == 2) return atEnd ? byteKey(27, 1) : partial();
        if (bytes[2] != '[' && bytes[2] != 'O') return byteKey(27, 1);
        DecodedInput inner = decodeEscape(bytes.substr(1), atEnd, MOD_ALT);
        // A mouse report carries Alt in its own bits: the ESC before one is
        // the Esc key, typed just before a click or a notch of the wheel.
        if (inner.status == DecodeStatus::COMPLETE && inner.kind != InputKind::KEY) return byteKey(27, 1);
        if (inner.status != DecodeStatus::PARTIAL) inner.length += 1;
        return inner;
    }
    const auto next = static_cast<unsigned char>(second);
    if (extra == 0 && next < 0x80 && PC_ALT_SCAN_CODES[next] != 0) return keyResult(extendedKey(PC_ALT_SCAN_CODES[next]), 2);
    // ESC and a byte with no Alt combination: the Esc key, then that byte.
    return byteKey(27, 1);
}

// One UTF-8 character, given as its code page 437 byte where it has one and
// dropped otherwise.  Malformed bytes are dropped one by one.
DecodedInput decodeUtf8Key(std::string_view bytes, bool atEnd) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t character = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, character = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, character = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, character = lead & 0x07, minimum = 0x10000;
    else
        return dropped(1);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return atEnd ? dropped(bytes.size()) : partial();
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return dropped(i);
        character = (character << 6) | (next & 0x3F);
    }
    if (character < minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return dropped(length);
    const int byte = unicodeToCp437(character);
    if (byte < 0) return dropped(length);
    return byteKey(static_cast<unsigned char>(byte), length);
}

// The longest of the description's sequences that `bytes` starts with
// (COMPLETE), or PARTIAL while `bytes` may still grow into one, or NO_MATCH.
DecodedInput matchDescribed(std::string_view bytes, bool atEnd, std::span<const DescribedKey> described) {
    const DescribedKey* best = nullptr;
    bool growing = false;
    for (const DescribedKey& entry : described) {
        const std::string_view sequence = entry.sequence;
        if (bytes.substr(0, sequence.size()) == sequence) {
            if (best == nullptr || sequence.size() > best->sequence.size()) best = &entry;
        } else if (!atEnd && sequence.substr(0, bytes.size()) == bytes) {
            growing = true;
        }
    }
    // A longer sequence that these bytes may still become wins over a
    // shorter one they already hold.
    if (growing) return partial();
    if (best != nullptr) return keyResult(best->key, best->sequence.size());
    return dropped(0);
}

}  // namespace

DecodedInput decodeInput(std::string_view bytes, bool utf8, bool atEnd, std::span<const DescribedKey> described) {
    if (bytes.empty()) return partial();
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == 0x1B && !described.empty()) {
        const DecodedInput match = matchDescribed(bytes, atEnd, described);
        if (match.status == DecodeStatus::COMPLETE) return match;
        // Still growing: unless the grammar knows the bytes for a whole
        // sequence already (a mouse report, a report of a mode).
        if (match.status == DecodeStatus::PARTIAL) {
            const DecodedInput grammar = decodeEscape(bytes, atEnd, 0);
            if (grammar.status != DecodeStatus::COMPLETE || grammar.kind == InputKind::KEY) return match;
            return grammar;
        }
    }
    switch (byte) {
    case 0x1B: return decodeEscape(bytes, atEnd, 0);
    case 0x00: return dropped(1);  // Ctrl+Space and Ctrl+@
    case 0x1A: {                   // Ctrl+Z: raw mode makes it a byte
        DecodedInput result = ignored(1);
        result.kind = InputKind::SUSPEND;
        return result;
    }
    case 0x7F: return byteKey(8, 1);   // Backspace, as most terminals send it
    case 0x0A: return byteKey(13, 1);  // Enter as a line feed
    default: break;
    }
    if (byte < 0x80 || !utf8) return byteKey(byte, 1);
    return decodeUtf8Key(bytes, atEnd);
}

std::vector<DescribedKey> keysReadOtherwise(std::vector<DescribedKey> described) {
    const auto readAlike = [](const DescribedKey& entry) {
        const DecodedInput read = decodeInput(entry.sequence, true, true);
        return read.status == DecodeStatus::COMPLETE && read.kind == InputKind::KEY &&
               read.length == entry.sequence.size() && read.key == entry.key;
    };
    std::vector<bool> otherwise(described.size());
    for (std::size_t i = 0; i < described.size(); ++i) otherwise[i] = !readAlike(described[i]);
    // A key read alike stays where a key read otherwise begins it: the
    // longer one must still win over its start.
    const auto startedByOne = [&](const DescribedKey& entry) {
        for (std::size_t i = 0; i < described.size(); ++i)
            if (otherwise[i] && described[i].sequence.size() < entry.sequence.size() &&
                entry.sequence.compare(0, described[i].sequence.size(), described[i].sequence) == 0)
                return true;
        return false;
    };
    std::vector<DescribedKey> kept;
    for (std::size_t i = 0; i < described.size(); ++i)
        if (otherwise[i] || startedByOne(described[i])) kept.push_back(described[i]);
    return kept;
}
