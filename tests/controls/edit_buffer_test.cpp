/*
 * Exercises a text buffer for editing: bytes with a length, a cursor and a changed flag, worked on
 * by free functions that take a plain pointer. The tests drive a small buffer by hand and read the
 * state back, partly through the functions and partly straight from the struct. The text is kept
 * with a closing zero inside the capacity, so a capacity of 260 holds 259 bytes, and much of the
 * arithmetic follows from that.
 */
#include "controls/edit_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

std::string textOf(const EditBuffer* buffer) { return std::string(ebText(buffer), std::size_t(ebLength(buffer))); }

// Checks the invariants every operation keeps.
void expectSound(const EditBuffer* buffer) {
    // ASSERT leaves this helper at once on null, so the lines below can read the fields.
    ASSERT_NE(buffer, nullptr);
    EXPECT_LE(0, buffer->cursor);
    EXPECT_LE(buffer->cursor, buffer->length);
    // One byte of the capacity stays reserved for the closing zero.
    EXPECT_LE(buffer->length, buffer->capacity - 1);
    EXPECT_EQ(buffer->data[buffer->length], 0);
}

TEST(EditBuffer, CapacityIsTheNextMultipleOfFourAboveTheCount) {
    struct Case {
        int characters, capacity;
    };
    // The closing zero needs a byte and the sum is rounded up to a multiple of four: 3 + 1 gives
    // 4, but 4 + 1 gives 8. A negative count acts as 0.
    const Case cases[] = {{256, 260}, {255, 256}, {0, 4}, {1, 4}, {3, 4}, {4, 8}, {-7, 4}};
    for (const Case& c : cases) {
        EditBufferPtr buffer = ebCreate(c.characters);
        ASSERT_NE(buffer, nullptr) << c.characters;
        EXPECT_EQ(buffer->capacity, c.capacity) << c.characters;
        EXPECT_EQ(ebMaxLength(buffer.get()), c.capacity - 1);
        EXPECT_EQ(buffer->length, 0);
        EXPECT_EQ(buffer->cursor, 0);
        EXPECT_EQ(buffer->flags, 0);
        EXPECT_STREQ(ebText(buffer.get()), "");
    }
    EXPECT_EQ(ebCreate(INT_MAX), nullptr) << "a capacity past int is refused";
    EditBufferPtr buffer = ebCreate(8);
    // ebDestroy also nulls the owning pointer, so the caller is not left holding a stale one.
    ebDestroy(buffer);
    EXPECT_EQ(buffer, nullptr);
    ebDestroy(buffer);  // a second time is harmless
}

TEST(EditBuffer, InsertAndDeleteAroundTheCursor) {
    EditBufferPtr owner = ebCreate(16);
    EditBuffer* b = owner.get();
    for (char c : std::string("held")) ebInsertChar(b, c);
    // The cursor sits between bytes: at 2 the insert lands between 'e' and 'l' and moves it to 3.
    // Deleting back undoes that, and deleting forward takes the 'l' without moving the cursor.
    ebSetCursor(b, 2);
    ebInsertChar(b, 'x');
    EXPECT_EQ(textOf(b), "hexld");
    EXPECT_EQ(ebCursor(b), 3);
    ebDeleteBack(b);
    EXPECT_EQ(textOf(b), "held");
    EXPECT_EQ(ebCursor(b), 2);
    ebDeleteForward(b);
    EXPECT_EQ(textOf(b), "hed");
    EXPECT_EQ(ebCursor(b), 2);
    expectSound(b);

    // The flag is lowered first, so that the two deletes at the ends can be seen not to raise it.
    ebClearChanged(b);
    ebSetCursor(b, 0);
    ebDeleteBack(b);
    ebSetCursor(b, ebLength(b));
    ebDeleteForward(b);
    EXPECT_EQ(textOf(b), "hed") << "nothing before the start nor after the end";
    EXPECT_EQ(ebTakeChanged(b), 0);
}

TEST(EditBuffer, FullBufferIgnoresInserts) {
    EditBufferPtr owner = ebCreate(256);
    EditBuffer* b = owner.get();
    // 259 inserts fill the capacity of 260 up to the closing zero, so the next one has no room.
    for (int i = 0; i < 259; ++i) ebInsertChar(b, 'a' + i % 26);
    EXPECT_EQ(ebLength(b), 259);
    const std::string before = textOf(b);
    ebSetCursor(b, 10);
    ebInsertChar(b, '!');
    EXPECT_EQ(textOf(b), before);
    EXPECT_EQ(ebCursor(b), 10);
    expectSound(b);
}

TEST(EditBuffer, SetTextCutsAndPullsTheCursorBack) {
    EditBufferPtr owner = ebCreate(256);
    EditBuffer* b = owner.get();
    const std::string long300(300, 'q');
    EXPECT_EQ(ebSetText(b, long300.data(), 300), 259);
    EXPECT_EQ(textOf(b), long300.substr(0, 259));
    EXPECT_EQ(ebCursor(b), 0) << "the insertion point stays where it was";

    struct Case {
        int cursorBefore, cursorAfter;
    };
    // A shorter text pulls the cursor back only when it would lie past the new end: 200 becomes
    // 50, while 5 stays.
    for (const Case& c : {Case{200, 50}, Case{5, 5}}) {
        ebSetText(b, long300.data(), 300);
        ebSetCursor(b, c.cursorBefore);
        EXPECT_EQ(ebSetText(b, long300.data(), 50), 50);
        EXPECT_EQ(ebCursor(b), c.cursorAfter);
    }
    // A null source clears the text whatever the count says.
    EXPECT_EQ(ebSetText(b, nullptr, 5), 0);
    EXPECT_EQ(ebLength(b), 0);
    ebSetText(b, "abc", 3);
    EXPECT_EQ(ebSetText(b, "xyz", 0), 0) << "a count of 0 clears";
    EXPECT_EQ(ebCursor(b), 0);
    ebSetText(b, "abcdef", 6);
    // Source and destination overlap here, so the copy must cope with bytes it is itself
    // overwriting.
    EXPECT_EQ(ebSetText(b, ebText(b) + 2, 4), 4) << "a source inside the block";
    EXPECT_EQ(textOf(b), "cdef");
    expectSound(b);
}

TEST(EditBuffer, ChangedFlagFollowsTextEditsOnly) {
    EditBufferPtr owner = ebCreate(8);
    EditBuffer* b = owner.get();
    ebSetText(b, "abc", 3);
    struct Case {
        const char* what;
        void (*edit)(EditBuffer*);
        int changed;
    };
    // Setting the same text again still counts as a change, as nothing is compared. Writing a
    // single byte in place does not raise the flag, though it alters the text.
    const Case cases[] = {
        {"clear", [](EditBuffer* e) { ebClear(e); }, 1},
        {"insert", [](EditBuffer* e) { ebInsertChar(e, 'z'); }, 1},
        {"delete back",
         [](EditBuffer* e) {
             ebSetCursor(e, 1);
             ebDeleteBack(e);
         },
         1},
        {"delete forward",
         [](EditBuffer* e) {
             ebSetCursor(e, 0);
             ebDeleteForward(e);
         },
         1},
        {"set text", [](EditBuffer* e) { ebSetText(e, "abc", 3); }, 1},
        {"set a byte", [](EditBuffer* e) { ebSetCharAt(e, 1, 'Q'); }, 0},
        {"move the cursor", [](EditBuffer* e) { ebSetCursor(e, 2); }, 0},
        {"resize", [](EditBuffer* e) { ebResize(e, 20); }, 0},
    };
    for (const Case& c : cases) {
        ebSetText(b, "abc", 3);
        // ebSetText has just raised the flag itself; without this the rows that expect 0 would
        // fail.
        ebClearChanged(b);
        c.edit(b);
        EXPECT_EQ(ebTakeChanged(b), c.changed) << c.what;
        EXPECT_EQ(ebTakeChanged(b), 0) << c.what << ": taken once";
        expectSound(b);
    }
}

TEST(EditBuffer, CursorAndCharacterAccessClamp) {
    EditBufferPtr owner = ebCreate(8);
    EditBuffer* b = owner.get();
    ebSetText(b, "abc", 3);
    // The return value is the position as asked for, not the clamped one; only ebCursor tells
    // where the cursor ended up, here within 0 to 3.
    EXPECT_EQ(ebSetCursor(b, -4), -4);
    EXPECT_EQ(ebCursor(b), 0);
    EXPECT_EQ(ebSetCursor(b, 99), 99);
    EXPECT_EQ(ebCursor(b), 3);
    EXPECT_EQ(ebCharAt(b, 0), 'a');
    EXPECT_EQ(ebCharAt(b, 3), -1);
    EXPECT_EQ(ebCharAt(b, -1), -1);
    ebSetCharAt(b, 2, 0xE9);
    EXPECT_EQ(ebCharAt(b, 2), 0xE9) << "bytes above 127 read back as 0..255";
    // Index 3 holds the closing zero, not text, so a write there must not lengthen the text.
    ebSetCharAt(b, 3, 'x');
    EXPECT_EQ(ebLength(b), 3);
}

TEST(EditBuffer, CopyToCutsToTheDestination) {
    EditBufferPtr owner = ebCreate(16);
    EditBuffer* b = owner.get();
    ebSetText(b, "abcdef", 6);
    struct Case {
        int size;
        int copied;
        std::string expected;
    };
    // The size counts the closing zero: 6 leaves room for 5 bytes of text, and 1 for the zero
    // alone.
    const Case cases[] = {{6, 5, "abcde"}, {7, 6, "abcdef"}, {20, 6, "abcdef"}, {1, 0, ""}};
    for (const Case& c : cases) {
        char destination[32];
        // The filler makes a write past the zero visible.
        std::memset(destination, '#', sizeof destination);
        EXPECT_EQ(ebCopyTo(b, destination, c.size), c.copied) << c.size;
        EXPECT_STREQ(destination, c.expected.c_str()) << c.size;
        EXPECT_EQ(destination[c.copied + 1], '#') << "nothing past the zero";
    }
    // With no destination or a size of 0 nothing is written and the full length comes back.
    EXPECT_EQ(ebCopyTo(b, nullptr, 10), 6);
    char one = '#';
    EXPECT_EQ(ebCopyTo(b, &one, 0), 6);
    EXPECT_EQ(one, '#');
}

TEST(EditBuffer, ResizeKeepsWhatFits) {
    EditBufferPtr owner = ebCreate(16);
    EditBuffer* b = owner.get();
    ebSetText(b, "abcdefghij", 10);
    ebSetCursor(b, 9);
    // 5 rounds up to a capacity of 8, so 7 bytes survive and the cursor goes from 9 to 7. The
    // struct stays at its address, so b remains valid.
    ebResize(b, 5);
    EXPECT_EQ(b->capacity, 8);
    EXPECT_EQ(textOf(b), "abcdefg");
    EXPECT_EQ(ebCursor(b), 7);
    expectSound(b);
    ebResize(b, 100);
    EXPECT_EQ(b->capacity, 104);
    EXPECT_EQ(textOf(b), "abcdefg");
    // A count of 0 is refused here, although ebCreate takes it and gives a capacity of 4.
    ebResize(b, 0);
    ebResize(b, INT_MAX);
    EXPECT_EQ(b->capacity, 104) << "refused sizes leave the buffer as it was";
    expectSound(b);
}

TEST(EditBuffer, NullBufferIsIgnored) {
    EditBuffer* none = nullptr;
    ebClear(none);
    ebResize(none, 10);
    ebInsertChar(none, 'a');
    ebDeleteBack(none);
    ebDeleteForward(none);
    ebSetCharAt(none, 0, 'a');
    ebClearChanged(none);
    EXPECT_EQ(ebMaxLength(none), 0);
    EXPECT_EQ(ebLength(none), 0);
    EXPECT_EQ(ebCursor(none), 0);
    // On a null buffer a position or byte asked for gives -1, while lengths and counts give 0.
    EXPECT_EQ(ebSetCursor(none, 3), -1);
    EXPECT_EQ(ebCharAt(none, 0), -1);
    EXPECT_EQ(ebText(none), nullptr);
    char destination[4] = "xy";
    EXPECT_EQ(ebCopyTo(none, destination, 4), 0);
    EXPECT_STREQ(destination, "xy");
    EXPECT_EQ(ebSetText(none, "abc", 3), 0);
    EXPECT_EQ(ebTakeChanged(none), 0);
}

}  // namespace
