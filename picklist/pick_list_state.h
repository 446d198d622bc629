// The record of one run of the pick list: the window's corners, the course
// entries read by the catalogue and where the highlight stands. It lives
// for one call of PickCourse; nothing of it survives the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picklist/heap_pool.h"
#include "platform/text.h"
#include "screen/color_scheme.h"

constexpr int16_t MaxCourses = 200;
constexpr int16_t ListLines = 18;
constexpr uint8_t EntryCapacity = 30;
constexpr uint16_t EntryBlockSize = 31;

// One list entry as it lies in its pool block: a length byte and up to 30
// characters.
struct EntryBlock {
    uint8_t Length;
    uint8_t Chars[EntryCapacity];
};
static_assert(sizeof(EntryBlock) == EntryBlockSize, "an entry block is a length byte and 30 characters");

struct PickListState {
    int16_t WindowLeft;    // 25
    int16_t WindowTop;     // 3
    int16_t WindowRight;   // WindowLeft + 30
    int16_t WindowBottom;  // WindowTop + 19
    const ColorScheme* Colors;  // the menu's scheme, handed to OpenPickWindow
    // Slots 1..MaxCourses; slots 1..CourseCount refer to their blocks.
    EntryBlock* CourseTable[MaxCourses];
    int16_t CourseCount;
    HeapMark PoolMark;     // the pool's top before the first entry's block
    int16_t CurrentEntry;  // the highlighted entry, 1..CourseCount
    int16_t CurrentRow;    // its list line, 1..ListLines
    int16_t FirstShown;    // working values of one key that redraws the list
    int16_t LastShown;
};

// Slot i, counted from 1.
inline EntryBlock& EntryAt(PickListState& state, int16_t i) {
    return *state.CourseTable[i - 1];
}
inline const EntryBlock& EntryAt(const PickListState& state, int16_t i) {
    return *state.CourseTable[i - 1];
}

inline TextRef EntryText(const EntryBlock& block) {
    return TextRef(block.Chars, block.Length);
}

// The block's text becomes the value, cut to 30 characters.
inline void StoreEntry(EntryBlock& block, TextRef value) {
    uint8_t n = value.Length < EntryCapacity ? static_cast<uint8_t>(value.Length) : EntryCapacity;
    for (uint8_t i = 0; i < n; ++i) block.Chars[i] = value.Chars[i];
    block.Length = n;
}
