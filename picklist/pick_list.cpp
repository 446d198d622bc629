#include "picklist/pick_list.h"

#include "picklist/catalogue.h"
#include "picklist/heap_pool.h"
#include "picklist/list_moves.h"
#include "platform/platform.h"
#include "screen/regions.h"
#include "screen/screen.h"
#include "screen/windows.h"

uint8_t ReadCommandKey() {
    for (;;) {
        uint8_t ch = ReadKeyChar();
        if (ch != 0) return ch;
        uint8_t scan = ReadKeyChar();
        if (scan <= 127) return static_cast<uint8_t>(128 + scan);
    }
}

void OpenPickWindow(PickListState& state, const ColorScheme& colors) {
    state.Colors = &colors;
    state.WindowLeft = 25;
    state.WindowRight = static_cast<int16_t>(state.WindowLeft + 30);
    state.WindowTop = 3;
    state.WindowBottom = static_cast<int16_t>(state.WindowTop + 19);
    OpenWindow(static_cast<uint8_t>(state.WindowLeft), static_cast<uint8_t>(state.WindowTop),
               static_cast<uint8_t>(state.WindowRight), static_cast<uint8_t>(state.WindowBottom), colors.FrameColors.Fg,
               colors.FrameColors.Bg, 1);
}

void HandleCommandKey(PickListState& state, uint8_t key, bool& done, Text<8>& result) {
    if (key >= FirstInitial && key <= LastInitial) {
        JumpToInitial(state, key);
        return;
    }
    switch (key) {
        case KeyUp: LineUp(state); break;
        case KeyDown: LineDown(state); break;
        case KeyPgUp: PageUp(state); break;
        case KeyPgDn: PageDown(state); break;
        case KeyHome: ShowFirst(state); break;
        case KeyEnd: ShowLast(state); break;
        case KeyEnter: {
            // The course name: the entry up to its first blank.
            const EntryBlock& entry = EntryAt(state, state.CurrentEntry);
            uint16_t n = 0;
            while (n < entry.Length && entry.Chars[n] != ' ') ++n;
            Assign(result, TextRef(entry.Chars, n));
            done = true;
            break;
        }
        case KeyEscape:
            result.Length = 0;
            done = true;
            break;
        default: break;
    }
}

Text<8> PickCourse(const ColorScheme& colors) {
    PickListState state;
    Text<8> result{};
    bool done = false;

    HideCursor();
    OpenPickWindow(state, colors);
    LoadCatalogue(state);
    if (state.CourseCount == 0) {
        ReadCommandKey();
    } else {
        while (!done) {
            uint8_t key = ReadCommandKey();
            HandleCommandKey(state, key, done, result);
        }
    }
    ReleasePool(state.PoolMark);
    RestoreCursor();
    return result;
}
