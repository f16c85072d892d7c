// One line of text in a fixed-capacity block, with an insertion point and a
// changed flag.  Every operation accepts a null buffer and then does nothing
// (or gives the neutral result its comment names).
#pragma once

#include <cstdint>
#include <memory>

inline constexpr std::int32_t EB_CHANGED = 1;

// Invariants after every operation: 0 <= cursor <= length <= capacity - 1,
// and data[length] is 0.
struct EditBuffer {
    std::int32_t flags = 0;
    int capacity = 0;  // bytes in the data block; the text holds at most capacity - 1
    int length = 0;
    int cursor = 0;
    std::unique_ptr<char[]> data;
};

using EditBufferPtr = std::unique_ptr<EditBuffer>;

// Room for at least `characters` bytes: the capacity is the smallest multiple
// of 4 above it.  Null when the record or its block cannot be had, or when
// the capacity would not fit an int; a negative count asks for none.
EditBufferPtr ebCreate(int characters);
// Frees the buffer and its block and leaves `buffer` null.
void ebDestroy(EditBufferPtr& buffer);

void ebClear(EditBuffer* buffer);
int ebMaxLength(const EditBuffer* buffer);  // null: 0
// Gives the block room for `characters`, keeping as much text as fits; when
// the new block cannot be had the buffer stays as it was.
void ebResize(EditBuffer* buffer, int characters);
int ebLength(const EditBuffer* buffer);  // null: 0
int ebCursor(const EditBuffer* buffer);  // null: 0
// Clamps `position` into 0..length; returns `position` as given (null: -1).
int ebSetCursor(EditBuffer* buffer, int position);
void ebInsertChar(EditBuffer* buffer, int byte);
void ebDeleteBack(EditBuffer* buffer);
void ebDeleteForward(EditBuffer* buffer);
// Removes the bytes [from, to) after clamping both into 0..length; the
// insertion point goes to `from`.
void ebDeleteRange(EditBuffer* buffer, int from, int to);
// Word moves, where a word is a run of ASCII letters and digits: the start
// of the word before `position` (the blanks and punctuation just before it
// are passed over first), and the end of the word at or after it.
int ebWordStartBefore(const EditBuffer* buffer, int position);  // null: 0
int ebWordEndAfter(const EditBuffer* buffer, int position);     // null: 0
int ebCharAt(const EditBuffer* buffer, int position);  // 0..255, or -1 outside the text
void ebSetCharAt(EditBuffer* buffer, int position, int byte);
const char* ebText(const EditBuffer* buffer);  // zero-terminated; null: null
// Copies the text into `destination` of `size` bytes, always zero-terminated
// when size > 0; returns the bytes copied without the zero (null buffer: 0;
// no destination: the length).
int ebCopyTo(const EditBuffer* buffer, char* destination, int size);
// Replaces the text with at most capacity - 1 bytes of `source`; returns the
// new length (null buffer: 0).
int ebSetText(EditBuffer* buffer, const char* source, int count);
void ebClearChanged(EditBuffer* buffer);
int ebTakeChanged(EditBuffer* buffer);  // null: 0
