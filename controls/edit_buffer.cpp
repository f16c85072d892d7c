/*
 * Keeps one line of text as a zero-terminated byte block with a cursor, and edits it in place.
 * Positions and lengths count bytes, so a character encoded in several bytes is edited one byte at
 * a time. Insertions and deletions slide the tail together with its terminating zero, then adjust
 * length and cursor to match. The block grows or shrinks only through ebResize; at capacity,
 * ebInsertChar drops the byte and ebSetText cuts its source. Clearing, inserting, deleting and
 * ebSetText raise EB_CHANGED, which ebTakeChanged reports once and lowers.
 */
#include "controls/edit_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The largest count whose capacity, count + 4 rounded down to a multiple of
// 4, is still an int.
constexpr int MAX_CHARACTERS = INT_MAX - 4;

// Adding 4 before rounding down leaves room for the zero: 3 gives 4, 4 gives 8 and 256 gives 260.
int capacityFor(int characters) { return (characters + 4) & ~3; }

// A zeroed block, or null when it cannot be had.
std::unique_ptr<char[]> allocateBlock(int capacity) {
    try {
        return std::make_unique<char[]>(std::size_t(capacity));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void markChanged(EditBuffer& buffer) { buffer.flags |= EB_CHANGED; }

// Plain ASCII ranges keep the result independent of the locale; bytes above 127 count as
// separators.
bool isWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

EditBufferPtr ebCreate(int characters) {
    characters = std::max(characters, 0);
    if (characters > MAX_CHARACTERS) return nullptr;
    EditBufferPtr buffer;
    try {
        buffer = std::make_unique<EditBuffer>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    buffer->capacity = capacityFor(characters);
    // The block comes zeroed, so the new buffer already holds a terminated empty text.
    buffer->data = allocateBlock(buffer->capacity);
    if (buffer->data == nullptr) return nullptr;  // the record goes with it
    return buffer;
}

void ebDestroy(EditBufferPtr& buffer) { buffer.reset(); }

void ebClear(EditBuffer* buffer) {
    if (buffer == nullptr) return;
    buffer->length = 0;
    buffer->cursor = 0;
    buffer->data[0] = 0;
    markChanged(*buffer);
}

int ebMaxLength(const EditBuffer* buffer) { return buffer ? buffer->capacity - 1 : 0; }

void ebResize(EditBuffer* buffer, int characters) {
    // A request equal to the present maximum needs no new block.
    if (buffer == nullptr || characters <= 0 || characters == buffer->capacity - 1) return;
    if (characters > MAX_CHARACTERS) return;
    const int capacity = capacityFor(characters);
    std::unique_ptr<char[]> block = allocateBlock(capacity);
    // Nothing in the buffer has been touched yet, so a failed allocation leaves the old text
    // usable.
    if (block == nullptr) return;
    std::memcpy(block.get(), buffer->data.get(), std::size_t(std::min(capacity, buffer->capacity)));
    buffer->data = std::move(block);
    buffer->capacity = capacity;
    // When shrinking, the text is cut: 10 bytes resized for 5 get capacity 8 and keep 7. The
    // cursor is then held to the new length.
    buffer->length = std::min(buffer->length, capacity - 1);
    buffer->cursor = std::min(buffer->cursor, buffer->length);
    // A cut copy did not bring the old zero along, so it is written again.
    buffer->data[buffer->length] = 0;
}

int ebLength(const EditBuffer* buffer) { return buffer ? buffer->length : 0; }
int ebCursor(const EditBuffer* buffer) { return buffer ? buffer->cursor : 0; }

int ebSetCursor(EditBuffer* buffer, int position) {
    if (buffer == nullptr) return -1;
    buffer->cursor = std::clamp(position, 0, buffer->length);
    return position;
}

void ebInsertChar(EditBuffer* buffer, int byte) {
    if (buffer == nullptr || buffer->length >= buffer->capacity - 1) return;
    char* at = buffer->data.get() + buffer->cursor;
    // The text after the cursor and its terminating zero move up by one.
    std::memmove(at + 1, at, std::size_t(buffer->length - buffer->cursor + 1));
    *at = static_cast<char>(byte);
    ++buffer->cursor;
    ++buffer->length;
    buffer->data[buffer->length] = 0;
    markChanged(*buffer);
}

void ebDeleteBack(EditBuffer* buffer) {
    if (buffer == nullptr || buffer->cursor <= 0) return;
    char* at = buffer->data.get() + buffer->cursor;
    // The count includes the zero: in "abc" with the cursor at 2, "c" and the zero move down,
    // leaving "ac" and the cursor at 1.
    std::memmove(at - 1, at, std::size_t(buffer->length - buffer->cursor + 1));
    --buffer->cursor;
    --buffer->length;
    markChanged(*buffer);
}

void ebDeleteForward(EditBuffer* buffer) {
    if (buffer == nullptr || buffer->cursor >= buffer->length) return;
    char* at = buffer->data.get() + buffer->cursor;
    std::memmove(at, at + 1, std::size_t(buffer->length - buffer->cursor));
    --buffer->length;
    markChanged(*buffer);
}

void ebDeleteRange(EditBuffer* buffer, int from, int to) {
    if (buffer == nullptr) return;
    from = std::clamp(from, 0, buffer->length);
    // With `from` as the lower bound, a reversed range becomes empty: 4 to 2 removes nothing but
    // still puts the cursor at 4.
    to = std::clamp(to, from, buffer->length);
    buffer->cursor = from;
    if (to == from) return;
    char* at = buffer->data.get();
    // The tail and its terminating zero move down over the range.
    std::memmove(at + from, at + to, std::size_t(buffer->length - to + 1));
    buffer->length -= to - from;
    markChanged(*buffer);
}

// In "foo, bar", position 5 steps back over the blank and comma to 3, then over "foo" to 0.
int ebWordStartBefore(const EditBuffer* buffer, int position) {
    if (buffer == nullptr) return 0;
    const char* text = buffer->data.get();
    int at = std::clamp(position, 0, buffer->length);
    while (at > 0 && !isWordByte(text[at - 1])) --at;
    while (at > 0 && isWordByte(text[at - 1])) --at;
    return at;
}

// In "foo, bar", position 3 passes the comma and blank, then "bar", and gives 8. With no word
// ahead the result is the length.
int ebWordEndAfter(const EditBuffer* buffer, int position) {
    if (buffer == nullptr) return 0;
    const char* text = buffer->data.get();
    int at = std::clamp(position, 0, buffer->length);
    while (at < buffer->length && !isWordByte(text[at])) ++at;
    while (at < buffer->length && isWordByte(text[at])) ++at;
    return at;
}

int ebCharAt(const EditBuffer* buffer, int position) {
    if (buffer == nullptr || position < 0 || position >= buffer->length) return -1;
    // Without the cast, a byte above 127 could come out negative where char is signed, and 255
    // would look like the -1 for "outside".
    return static_cast<unsigned char>(buffer->data[position]);
}

void ebSetCharAt(EditBuffer* buffer, int position, int byte) {
    if (buffer == nullptr || position < 0 || position >= buffer->length) return;
    buffer->data[position] = static_cast<char>(byte);
}

const char* ebText(const EditBuffer* buffer) { return buffer ? buffer->data.get() : nullptr; }

int ebCopyTo(const EditBuffer* buffer, char* destination, int size) {
    if (buffer == nullptr) return 0;
    if (destination == nullptr || size <= 0) return buffer->length;
    // Strictly greater, because the zero needs a byte too: "hello" fits a size of 6, while a size
    // of 4 gets "hel" and returns 3.
    if (size > buffer->length) {
        std::memcpy(destination, buffer->data.get(), std::size_t(buffer->length + 1));
        return buffer->length;
    }
    std::memcpy(destination, buffer->data.get(), std::size_t(size - 1));
    destination[size - 1] = 0;
    return size - 1;
}

int ebSetText(EditBuffer* buffer, const char* source, int count) {
    if (buffer == nullptr) return 0;
    // An absent or empty source counts as a change as well, since ebClear raises the flag.
    if (source == nullptr || count <= 0) {
        ebClear(buffer);
        return 0;
    }
    // `count` alone decides how much is read; the source is not searched for a zero, so that many
    // bytes must be readable.
    count = std::min(count, buffer->capacity - 1);
    // The source may lie inside the buffer's own block.
    std::memmove(buffer->data.get(), source, std::size_t(count));
    buffer->data[count] = 0;
    buffer->length = count;
    // The cursor keeps its place where the new text reaches that far, and otherwise goes to its
    // end.
    buffer->cursor = std::min(buffer->cursor, count);
    markChanged(*buffer);
    return count;
}

void ebClearChanged(EditBuffer* buffer) {
    if (buffer != nullptr) buffer->flags &= ~EB_CHANGED;
}

int ebTakeChanged(EditBuffer* buffer) {
    if (buffer == nullptr) return 0;
    const int changed = buffer->flags & EB_CHANGED;
    buffer->flags &= ~EB_CHANGED;
    return changed;
}
