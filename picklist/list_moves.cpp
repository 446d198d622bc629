#include "picklist/list_moves.h"

#include "picklist/entry_line.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace {

// One-line scrolls move only list lines 2..17 through video memory; the
// caller then redraws the two lines that complete the page.
void ScrollListUp(const PickListState& s) {
    ScrollRegionUp(static_cast<uint8_t>(s.WindowLeft + 1), static_cast<uint8_t>(s.WindowTop + 2),
                   static_cast<uint8_t>(s.WindowRight - 1), static_cast<uint8_t>(s.WindowBottom - 2),
                   static_cast<uint8_t>(s.WindowLeft + 1), static_cast<uint8_t>(s.WindowTop + 1));
}

void ScrollListDown(const PickListState& s) {
    ScrollRegionDown(static_cast<uint8_t>(s.WindowLeft + 1), static_cast<uint8_t>(s.WindowTop + 2),
                     static_cast<uint8_t>(s.WindowRight - 1), static_cast<uint8_t>(s.WindowBottom - 2),
                     static_cast<uint8_t>(s.WindowLeft + 1), static_cast<uint8_t>(s.WindowTop + 3));
}

int16_t Min(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t Max(int16_t a, int16_t b) { return a > b ? a : b; }

}  // namespace

void LineUp(PickListState& s) {
    if (s.CurrentEntry == 1) return;
    if (s.CurrentRow == 1)
        ScrollListDown(s);
    else
        s.CurrentRow--;
    s.CurrentEntry--;
    DrawEntryLine(s, static_cast<int16_t>(s.CurrentEntry + 1), static_cast<int16_t>(s.CurrentRow + 1), false);
    DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, true);
}

void LineDown(PickListState& s) {
    if (s.CurrentEntry == s.CourseCount) return;
    if (s.CurrentRow == ListLines)
        ScrollListUp(s);
    else
        s.CurrentRow++;
    s.CurrentEntry++;
    DrawEntryLine(s, static_cast<int16_t>(s.CurrentEntry - 1), static_cast<int16_t>(s.CurrentRow - 1), false);
    DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, true);
}

void PageUp(PickListState& s) {
    if (s.CurrentEntry == 1) return;
    if (s.CurrentRow > 1) {
        DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, false);
        s.CurrentEntry = static_cast<int16_t>(s.CurrentEntry - s.CurrentRow + 1);
    } else {
        s.FirstShown = Max(static_cast<int16_t>(s.CurrentEntry - (ListLines - 1)), 1);
        s.LastShown = Min(static_cast<int16_t>(s.FirstShown + (ListLines - 1)), s.CourseCount);
        for (int16_t i = static_cast<int16_t>(s.FirstShown + 1); i <= s.LastShown; ++i)
            DrawEntryLine(s, i, static_cast<int16_t>(i - s.FirstShown + 1), false);
        s.CurrentEntry = s.FirstShown;
    }
    s.CurrentRow = 1;
    DrawEntryLine(s, s.CurrentEntry, 1, true);
}

void PageDown(PickListState& s) {
    if (s.CurrentEntry == s.CourseCount) return;
    if (s.CurrentRow != ListLines) {
        DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, false);
        s.LastShown = Min(static_cast<int16_t>(s.CurrentEntry + ListLines - s.CurrentRow), s.CourseCount);
    } else {
        s.LastShown = Min(static_cast<int16_t>(s.CurrentEntry + (ListLines - 1)), s.CourseCount);
        s.FirstShown = Max(static_cast<int16_t>(s.LastShown - (ListLines - 1)), 1);
        for (int16_t i = s.FirstShown; i <= s.LastShown - 1; ++i)
            DrawEntryLine(s, i, static_cast<int16_t>(i - s.FirstShown + 1), false);
    }
    s.CurrentEntry = s.LastShown;
    s.CurrentRow = s.CourseCount < ListLines ? s.CourseCount : ListLines;
    DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, true);
}

void ShowFirst(PickListState& s) {
    if (s.CurrentEntry == 1) return;
    const ColorPair& item = s.Colors->ItemColors;
    for (int16_t r = 1; r <= ListLines; ++r) {
        if (r <= s.CourseCount)
            DrawEntryLine(s, r, r, false);
        else
            WriteColored(static_cast<uint8_t>(s.WindowLeft + 1), static_cast<uint8_t>(s.WindowTop + r), item.Fg,
                         item.Bg, RepeatChar(static_cast<uint8_t>(s.WindowRight - s.WindowLeft - 1), ' '));
    }
    s.CurrentEntry = 1;
    s.CurrentRow = 1;
    DrawEntryLine(s, 1, 1, true);
}

void ShowLast(PickListState& s) {
    if (s.CurrentEntry == s.CourseCount) return;
    s.FirstShown = Max(static_cast<int16_t>(s.CourseCount - (ListLines - 1)), 1);
    s.LastShown = s.CourseCount;
    for (int16_t i = s.FirstShown; i <= s.LastShown; ++i)
        DrawEntryLine(s, i, static_cast<int16_t>(i - s.FirstShown + 1), false);
    s.CurrentEntry = s.CourseCount;
    s.CurrentRow = static_cast<int16_t>(s.LastShown - s.FirstShown + 1);
    DrawEntryLine(s, s.CurrentEntry, s.CurrentRow, true);
}

void JumpToInitial(PickListState& s, uint8_t initial) {
    int16_t found = 0;
    for (int16_t i = 1; i <= s.CourseCount && found == 0; ++i) {
        const EntryBlock& entry = EntryAt(s, i);
        if (entry.Length > 0 && entry.Chars[0] == initial) found = i;
    }
    if (found == 0) return;

    s.FirstShown = found;
    s.LastShown = static_cast<int16_t>(found + (ListLines - 1));
    if (s.LastShown > s.CourseCount) {
        s.LastShown = s.CourseCount;
        s.FirstShown = Max(static_cast<int16_t>(s.CourseCount - (ListLines - 1)), 1);
    }
    for (int16_t i = s.FirstShown; i <= s.LastShown; ++i)
        DrawEntryLine(s, i, static_cast<int16_t>(i - s.FirstShown + 1), i == found);
    s.CurrentEntry = found;
    s.CurrentRow = static_cast<int16_t>(found - s.FirstShown + 1);
}
