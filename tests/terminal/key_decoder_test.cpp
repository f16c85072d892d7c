// The key decoder against the sequences terminals send: the modifier and Alt
// forms of xterm, VTE, konsole and kitty, rxvt's suffixes, the Linux
// console, cut-off and unknown sequences, UTF-8 and the suspend key.
#include "toolkit/keys.h"
#include "toolkit/terminal/key_decoder.h"
#include "toolkit/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string byte(int value) { return std::string(1, char(value)); }

// Every key the bytes make, once no more bytes will come.
std::vector<std::string> keysOf(std::string_view bytes, bool utf8 = true) {
    TerminalInput input(utf8);
    input.feed(bytes, 0.0);
    input.expire(1.0);
    std::vector<std::string> keys;
    for (std::string key = input.takeKey(); !key.empty(); key = input.takeKey()) keys.push_back(key);
    return keys;
}

struct SequenceCase {
    const char* bytes;
    std::string key;
};

// Sequences of real terminals and the key string each must give.
const std::vector<SequenceCase>& knownSequences() {
    static const std::vector<SequenceCase> cases = {
        // cursor keys, normal and application mode
        {"\x1b[A", std::string(KEY_UP)},
        {"\x1b[B", std::string(KEY_DOWN)},
        {"\x1b[C", std::string(KEY_RIGHT)},
        {"\x1b[D", std::string(KEY_LEFT)},
        {"\x1bOA", std::string(KEY_UP)},
        {"\x1bOB", std::string(KEY_DOWN)},
        {"\x1bOC", std::string(KEY_RIGHT)},
        {"\x1bOD", std::string(KEY_LEFT)},
        {"\x1b[H", std::string(KEY_HOME)},
        {"\x1b[F", std::string(KEY_END)},
        {"\x1bOH", std::string(KEY_HOME)},
        {"\x1bOF", std::string(KEY_END)},
        {"\x1b[1~", std::string(KEY_HOME)},
        {"\x1b[4~", std::string(KEY_END)},
        {"\x1b[7~", std::string(KEY_HOME)},
        {"\x1b[8~", std::string(KEY_END)},
        {"\x1b[2~", extendedKey(82)},
        {"\x1b[3~", std::string(KEY_DELETE)},
        {"\x1b[5~", std::string(KEY_PAGE_UP)},
        {"\x1b[6~", std::string(KEY_PAGE_DOWN)},
        {"\x1b[E", extendedKey(76)},
        {"\x1b[G", extendedKey(76)},
        {"\x1bOE", extendedKey(76)},
        // function keys: xterm, VT220, rxvt and PuTTY, the Linux console
        {"\x1bOP", std::string(KEY_F1)},
        {"\x1bOQ", std::string(KEY_F2)},
        {"\x1bOR", std::string(KEY_F3)},
        {"\x1bOS", extendedKey(62)},
        {"\x1b[11~", std::string(KEY_F1)},
        {"\x1b[12~", std::string(KEY_F2)},
        {"\x1b[13~", std::string(KEY_F3)},
        {"\x1b[14~", extendedKey(62)},
        {"\x1b[15~", extendedKey(63)},
        {"\x1b[17~", extendedKey(64)},
        {"\x1b[21~", extendedKey(68)},
        {"\x1b[23~", extendedKey(133)},
        {"\x1b[24~", extendedKey(134)},
        {"\x1b[[A", std::string(KEY_F1)},
        {"\x1b[[B", std::string(KEY_F2)},
        {"\x1b[[E", extendedKey(63)},
        {"\x1b[25~", std::string(KEY_SHIFT_F3)},
        {"\x1b[34~", extendedKey(93)},
        // xterm modifier parameters (Shift 2, Alt 3, Ctrl 5)
        {"\x1b[1;5D", std::string(KEY_CTRL_LEFT)},
        {"\x1b[1;5C", std::string(KEY_CTRL_RIGHT)},
        {"\x1b[1;5F", std::string(KEY_CTRL_END)},
        {"\x1b[1;5H", std::string(KEY_CTRL_HOME)},
        {"\x1b[6;5~", std::string(KEY_CTRL_PAGE_DOWN)},
        {"\x1b[5;5~", std::string(KEY_CTRL_PAGE_UP)},
        {"\x1b[1;5A", extendedKey(141)},
        {"\x1b[1;5B", extendedKey(145)},
        {"\x1b[1;3D", extendedKey(155)},
        {"\x1b[3;5~", extendedKey(147)},
        {"\x1b[1;2D", std::string(KEY_LEFT)},
        {"\x1b[1;2P", extendedKey(84)},
        {"\x1b[1;5P", extendedKey(94)},
        {"\x1b[1;3P", extendedKey(104)},
        {"\x1b[1;3S", std::string(KEY_ALT_F4)},
        {"\x1b[15;3~", extendedKey(108)},
        {"\x1b[24;5~", extendedKey(138)},
        {"\x1b[23;2~", extendedKey(135)},
        {"\x1b[24;3~", extendedKey(140)},
        {"\x1b[1;7D", std::string(KEY_CTRL_LEFT)},
        // konsole and VTE put the modifier into SS3
        {"\x1bO5P", extendedKey(94)},
        {"\x1bO3S", std::string(KEY_ALT_F4)},
        {"\x1bO1;3S", std::string(KEY_ALT_F4)},
        {"\x1bO1;2Q", extendedKey(85)},
        // rxvt: $ Shift, ^ Ctrl, @ Ctrl+Shift; lower-case cursor letters
        {"\x1b[8^", std::string(KEY_CTRL_END)},
        {"\x1b[7^", std::string(KEY_CTRL_HOME)},
        {"\x1b[5^", std::string(KEY_CTRL_PAGE_UP)},
        {"\x1b[6^", std::string(KEY_CTRL_PAGE_DOWN)},
        {"\x1b[14^", extendedKey(97)},
        {"\x1b[3$", std::string(KEY_DELETE)},
        {"\x1b[11@", extendedKey(94)},
        {"\x1bOd", std::string(KEY_CTRL_LEFT)},
        {"\x1bOc", std::string(KEY_CTRL_RIGHT)},
        {"\x1b[d", std::string(KEY_LEFT)},
        {"\x1b[a", std::string(KEY_UP)},
        // Alt as an KEY_ESC before a sequence (rxvt, screen)
        {"\x1b\x1b[14~", std::string(KEY_ALT_F4)},
        {"\x1b\x1bOS", std::string(KEY_ALT_F4)},
        {"\x1b\x1b[D", extendedKey(155)},
        // Shift+Tab, keypad Enter
        {"\x1b[Z", std::string(KEY_SHIFT_TAB)},
        {"\x1b\t", std::string(KEY_SHIFT_TAB)},
        {"\x1bOM", byte(13)},
        // Alt with a letter: Q..P 16..25, A..L 30..38, Z..M 44..50
        {"\x1bi", std::string(KEY_ALT_I)},
        {"\x1bw", std::string(KEY_ALT_W)},
        {"\x1bx", std::string(KEY_ALT_X)},
        {"\x1bq", extendedKey(16)},
        {"\x1bp", extendedKey(25)},
        {"\x1b"
         "a",
         extendedKey(30)},
        {"\x1bl", extendedKey(38)},
        {"\x1bz", extendedKey(44)},
        {"\x1bm", extendedKey(50)},
        {"\x1bX", std::string(KEY_ALT_X)},
        {"\x1b"
         "1",
         extendedKey(120)},
        {"\x1b\r", extendedKey(28)},
    };
    return cases;
}

TEST(KeyDecoder, KnownSequencesGiveTheirKeys) {
    for (const SequenceCase& c : knownSequences()) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(keysOf(c.bytes), std::vector<std::string>{c.key});
        const DecodedInput whole = decodeInput(c.bytes, true, false);
        EXPECT_EQ(whole.status, DecodeStatus::COMPLETE);
        EXPECT_EQ(whole.length, std::string_view(c.bytes).size());
    }
}

// A sequence split anywhere must wait for its rest, not turn into keys.
TEST(KeyDecoder, EveryPrefixOfASequenceIsPartial) {
    std::vector<std::string> sequences;
    for (const SequenceCase& c : knownSequences()) sequences.emplace_back(c.bytes);
    sequences.push_back("\x1b[<0;120;45M");
    sequences.push_back("\x1b[M !!");
    sequences.push_back("\xc3\xa9");
    sequences.push_back("\xe2\x94\x80");
    for (const std::string& sequence : sequences)
        for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(sequence.substr(0, cut)));
            EXPECT_EQ(decodeInput(std::string_view(sequence).substr(0, cut), true, false).status,
                      DecodeStatus::PARTIAL);
        }
}

TEST(KeyDecoder, OrdinaryBytes) {
    struct Case {
        std::string bytes;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"a", {"a"}},
        {"\x7f", {byte(8)}},
        {"\b", {byte(8)}},
        {"\r", {byte(13)}},
        {"\n", {byte(13)}},
        {"\t", {byte(9)}},
        {"\x03\x06\x17\x18", {byte(3), byte(6), byte(23), byte(24)}},
        {std::string("\0x", 2), {"x"}},
        {"hello world\r", {"h", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d", byte(13)}},
        {"\x1b\x1b", {byte(27), byte(27)}},
        {"\x1b\x01", {byte(27), byte(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(keysOf(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    const char* unknown[] = {
        "\x1b[99~",     "\x1b[1;5X",  "\x1b[?1;2c",        "\x1b[200~", "\x1bOz",
        "\x1b[<1;2;3x", "\x1b[>0;1u", "\x1b[12;40R\x1b[I", "\x1b[[Z",   "\x1b[<66;5;5M",
    };
    for (const char* bytes : unknown) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(keysOf(std::string(bytes) + "k"), std::vector<std::string>{"k"});
    }
    // A sequence broken off by another starts over at the new KEY_ESC.
    EXPECT_EQ(keysOf("\x1b[1;\x1b[A"), std::vector<std::string>{std::string(KEY_UP)});
    // Junk that never ends is dropped once it is longer than any sequence.
    EXPECT_EQ(keysOf("\x1b[" + std::string(40, '1') + "~z"), std::vector<std::string>{"z"});
}

TEST(KeyDecoder, CutOffSequencesAtTheEndAreDropped) {
    EXPECT_EQ(keysOf("\x1b[1;5"), std::vector<std::string>{});
    EXPECT_EQ(keysOf("\x1b[M !"), std::vector<std::string>{});
    // KEY_ESC [ and KEY_ESC O alone are what Alt+[ and Alt+O send.
    EXPECT_EQ(keysOf("\x1b["), std::vector<std::string>{extendedKey(26)});
    EXPECT_EQ(keysOf("\x1bO"), std::vector<std::string>{extendedKey(24)});
    EXPECT_EQ(keysOf("\x1b"), std::vector<std::string>{byte(27)});
}

TEST(KeyDecoder, SuspendKeyIsNotAKey) {
    const DecodedInput input = decodeInput("\x1a", true, false);
    EXPECT_EQ(input.status, DecodeStatus::COMPLETE);
    EXPECT_EQ(input.kind, InputKind::SUSPEND);

    TerminalInput queue(true);
    queue.feed(
        "a\x1a"
        "b",
        0.0);
    EXPECT_TRUE(queue.takeSuspend());
    EXPECT_FALSE(queue.takeSuspend());
    EXPECT_EQ(queue.takeKey(), "a");
    EXPECT_EQ(queue.takeKey(), "b");
}

TEST(KeyDecoder, HighBytesWithoutUtf8AreKeysOfTheirOwn) {
    // A meta bit sent as the letter + 128: Alt+i, Alt+w, Alt+x, Alt+s.
    EXPECT_EQ(keysOf("\xe9\xf7\xf8\xf3", false),
              (std::vector<std::string>{byte(233), byte(247), byte(248), byte(243)}));
    EXPECT_EQ(keysOf("\xc3\xa9", false), (std::vector<std::string>{byte(0xC3), byte(0xA9)}));
}

TEST(KeyDecoder, Utf8InputBecomesCodePage437) {
    struct Case {
        std::string bytes;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"\xc3\xa9", {byte(130)}},                     // é
        {"\xc3\x87\xc3\xbc", {byte(128), byte(129)}},  // Ç ü
        {"\xe2\x95\xac", {byte(0xCE)}},                // ╬
        {"\xce\xb1", {byte(0xE0)}},                    // α
        {"\xe2\x82\xac", {}},                          // € has no CP437 glyph
        {"\xe2\x99\xa5", {}},                          // ♥ is CP437 byte 3, which must not become Ctrl+C
        {"\xe2\x8c\x82", {}},                          // ⌂ is 127, not a key
        {"\xc2\x9b", {}},                              // a C1 control
        {"\xff"
         "a",
         {"a"}},  // not UTF-8
        {"\xc3"
         "a",
         {"a"}},               // cut off by an ASCII byte
        {"\xc0\xa9", {}},      // overlong
        {"\xed\xa0\x80", {}},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(keysOf(c.bytes), c.keys);
    }
}

// --- The Esc timer, driven by an injected clock ------------------------------

// A terminal's description wins over what other terminals send: the same
// bytes are the key it names, a longer described sequence is waited for,
// and what it does not name keeps the common meaning.
TEST(KeyDecoder, TheDescriptionsKeysWin) {
    const std::vector<DescribedKey> described = {
        {"\x1b[P", std::string(KEY_DELETE)},      // not F1, as most terminals mean it
        {"\x1b[J", std::string(KEY_CTRL_END)},    // no key at all elsewhere
        {"\x1b[1;5FX", std::string(KEY_F7)},      // longer than a sequence the grammar knows
    };
    auto keys = [&](std::string_view bytes, bool atEnd) {
        TerminalInput input(true, described);
        input.feed(bytes, 0.0);
        if (atEnd) input.expire(1.0);
        std::vector<std::string> found;
        for (std::string key = input.takeKey(); !key.empty(); key = input.takeKey()) found.push_back(key);
        return found;
    };
    using Keys = std::vector<std::string>;
    EXPECT_EQ(keys("\x1b[P", false), Keys{std::string(KEY_DELETE)});
    EXPECT_EQ(keys("\x1b[J\x1b[3~", false), (Keys{std::string(KEY_CTRL_END), std::string(KEY_DELETE)}));
    EXPECT_EQ(keys("\x1b[1;5F", false), Keys{});  // may still become the longer one
    EXPECT_EQ(keys("\x1b[1;5F", true), Keys{std::string(KEY_CTRL_END)});
    EXPECT_EQ(keys("\x1b[1;5FX", false), Keys{std::string(KEY_F7)});
    EXPECT_EQ(keys("\x1bOP\x1bx", true), (Keys{std::string(KEY_F1), std::string(KEY_ALT_X)}));
    // A mouse report is never held back for a key it starts like.
    TerminalInput input(true, {{"\x1b[<0;1;1MZ", std::string(KEY_F1)}});
    input.feed("\x1b[<0;5;3M", 0.0);
    EXPECT_EQ(input.takeMouse().column, 4);
}

// Only the keys the common grammar reads otherwise are looked up first; one
// read alike stays where such a key begins it.
TEST(KeyDecoder, OnlyKeysReadOtherwiseAreKept) {
    const std::vector<DescribedKey> described = {
        {"\x1b[3~", std::string(KEY_DELETE)},    // read alike
        {"\x1bOP", std::string(KEY_F1)},         // read alike
        {"\x1b[P", std::string(KEY_DELETE)},     // F1 to the grammar
        {"\x1b[11~", std::string(KEY_F2)},       // F1 to the grammar
        {"\x1b[1;5", std::string(KEY_F7)},       // cut off to the grammar
        {"\x1b[1;5F", std::string(KEY_CTRL_END)},  // read alike, but begun by the one above
    };
    std::vector<std::string> kept;
    for (const DescribedKey& key : keysReadOtherwise(described)) kept.push_back(key.sequence);
    EXPECT_EQ(kept, (std::vector<std::string>{"\x1b[P", "\x1b[11~", "\x1b[1;5", "\x1b[1;5F"}));
    TerminalInput input(true, described);
    input.feed("\x1b[1;5F\x1b[3~", 0.0);
    EXPECT_EQ(input.takeKey(), KEY_CTRL_END);
    EXPECT_EQ(input.takeKey(), KEY_DELETE);
}

// The answer to a mode question is no key: "CSI ? 2026 ; 2 $ y".
TEST(KeyDecoder, ModeReportsAreNoKeys) {
    TerminalInput input(true);
    input.feed("\x1b[?2026;2$", 0.0);
    EXPECT_FALSE(input.hasInput());
    input.feed("yq\x1b[?1036;1$y", 0.0);
    EXPECT_EQ(input.takeKey(), "q");
    EXPECT_EQ(input.takeKey(), "");
    EXPECT_EQ(input.takeModeReport(2026), 2);
    EXPECT_EQ(input.takeModeReport(2026), -1);
    EXPECT_EQ(input.takeModeReport(1036), 1);
    const DecodedInput report = decodeInput("\x1b[?2026;0$y", true, false);
    EXPECT_EQ(report.kind, InputKind::MODE_REPORT);
    EXPECT_EQ(report.length, 11u);
    EXPECT_EQ(report.reportValue, 0);
}

TEST(EscTimer, LoneEscWaitsForTheDelay) {
    TerminalInput input(true);
    input.feed("\x1b", 10.0);
    EXPECT_DOUBLE_EQ(input.deadline(), 10.0 + TerminalInput::ESC_DELAY);
    input.expire(10.01);
    EXPECT_FALSE(input.hasInput());
    input.expire(10.0 + TerminalInput::ESC_DELAY);
    EXPECT_EQ(input.takeKey(), byte(27));
    EXPECT_LT(input.deadline(), 0.0);
}

// An arrow key whose bytes arrive 60 ms apart is still the arrow, and a
// lone Esc is the Esc key no later than 100 ms after it came.
TEST(EscTimer, SlowLinkArrowAndPromptEsc) {
    TerminalInput arrow(true);
    arrow.feed("\x1b", 0.0);
    arrow.expire(0.06);
    EXPECT_FALSE(arrow.hasInput());
    arrow.feed("[", 0.06);
    arrow.expire(0.12);
    EXPECT_FALSE(arrow.hasInput());
    arrow.feed("A", 0.12);
    EXPECT_EQ(arrow.takeKey(), KEY_UP);
    EXPECT_FALSE(arrow.hasInput());

    TerminalInput esc(true);
    esc.feed("\x1b", 5.0);
    EXPECT_LE(esc.deadline(), 5.1);
    esc.expire(5.1);
    EXPECT_EQ(esc.takeKey(), byte(27));
}

TEST(EscTimer, EachByteRestartsTheTimer) {
    // A sequence that dribbles in over a slow link still decodes.
    TerminalInput input(true);
    input.feed("\x1b", 0.0);
    input.feed("[", 0.03);
    input.expire(0.06);
    EXPECT_FALSE(input.hasInput());
    input.feed("1;5", 0.065);
    input.expire(0.1);
    EXPECT_FALSE(input.hasInput());
    input.feed("D", 0.104);
    EXPECT_EQ(input.takeKey(), std::string(KEY_CTRL_LEFT));
    EXPECT_EQ(input.takeKey(), "");
}

TEST(EscTimer, EscThenALetterAfterTheDelayAreTwoKeys) {
    TerminalInput input(true);
    input.feed("\x1b", 0.0);
    input.expire(TerminalInput::ESC_DELAY + 0.01);
    input.feed("x", TerminalInput::ESC_DELAY + 0.1);
    EXPECT_EQ(input.takeKey(), byte(27));
    EXPECT_EQ(input.takeKey(), "x");
}

// --- Mouse ---------------------------------------------------------------

struct Reading {
    int column, row, wheel, buttons;
    bool operator==(const Reading&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Reading& r) {
    return out << "{" << r.column << "," << r.row << "," << r.wheel << "," << r.buttons << "}";
}
Reading take(TerminalInput& input) {
    const MouseReading m = input.takeMouse();
    return {m.column, m.row, m.wheel, m.buttons};
}

TEST(Mouse, NothingBeforeTheFirstEvent) {
    TerminalInput input(true);
    EXPECT_EQ(take(input), (Reading{0, 0, 0, 0}));
}

TEST(Mouse, PressAndReleaseInOneReadAreTwoReadings) {
    TerminalInput input(true);
    input.feed("\x1b[<0;10;5M\x1b[<0;10;5m", 0.0);
    EXPECT_TRUE(input.hasInput());
    EXPECT_EQ(take(input), (Reading{9, 4, 0, 1}));
    EXPECT_EQ(take(input), (Reading{9, 4, 0, 0}));
    EXPECT_FALSE(input.hasInput());
    EXPECT_EQ(take(input), (Reading{9, 4, 0, 0}));  // the last reading again
    EXPECT_EQ(input.takeKey(), "");                 // nothing leaked as keys
}

TEST(Mouse, SgrButtonsDragAndWheel) {
    TerminalInput input(true);
    input.feed(
        "\x1b[<0;1;1M"   // left down
        "\x1b[<2;2;1M"   // right down too
        "\x1b[<32;7;3M"  // drag
        "\x1b[<0;7;3m"   // left up: right still held
        "\x1b[<1;7;3M"   // middle down
        "\x1b[<64;8;3M"  // a notch away from the user
        "\x1b[<64;8;3M"
        "\x1b[<65;8;3M"  // one back
        "\x1b[<2;8;3m\x1b[<1;8;3m",
        0.0);
    const Reading expected[] = {
        {0, 0, 0, 1}, {1, 0, 0, 3}, {6, 2, 0, 3}, {6, 2, 0, 2}, {6, 2, 0, 6},
        {7, 2, 1, 6}, {7, 2, 2, 6}, {7, 2, 1, 6}, {7, 2, 1, 4}, {7, 2, 1, 0},
    };
    for (const Reading& reading : expected) EXPECT_EQ(take(input), reading);
}

TEST(Mouse, X10Reports) {
    auto x10 = [](int code, int column, int row) {
        return std::string("\x1b[M") + char(32 + code) + char(33 + column) + char(33 + row);
    };
    TerminalInput input(true);
    input.feed(x10(0, 9, 4) + x10(32, 12, 4) + x10(3, 12, 4) + x10(64, 12, 4) + x10(65, 0, 0) + x10(65, 0, 0), 0.0);
    const Reading expected[] = {{9, 4, 0, 1}, {12, 4, 0, 1}, {12, 4, 0, 0}, {12, 4, 1, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}};
    for (const Reading& reading : expected) EXPECT_EQ(take(input), reading);
}

// Alt is a mouse report's own bit, never an ESC before it: an Esc typed just
// before a click, a wheel notch or a drag is the Esc key, and the report
// after it is still read.
TEST(Mouse, AnEscJustBeforeAReportIsTheEscKey) {
    const char* reports[] = {"\x1b[<0;10;5M", "\x1b[<64;10;5M", "\x1b[<66;10;5M", "\x1b[M !!"};
    for (const char* report : reports) {
        SCOPED_TRACE(testing::PrintToString(std::string(report)));
        TerminalInput input(true);
        input.feed(std::string("\x1b") + report, 0.0);
        EXPECT_EQ(input.takeKey(), byte(27));
        EXPECT_EQ(input.takeKey(), "");
    }
    TerminalInput input(true);
    input.feed("\x1b\x1b[<0;10;5M", 0.0);
    EXPECT_EQ(take(input), (Reading{9, 4, 0, 1}));
}

TEST(Mouse, ASplitReportWaits) {
    TerminalInput input(true);
    input.feed("\x1b[<0;3", 0.0);
    input.feed("0;4M", 0.01);
    EXPECT_EQ(take(input), (Reading{29, 3, 0, 1}));
    EXPECT_EQ(input.takeKey(), "");
}

}  // namespace
