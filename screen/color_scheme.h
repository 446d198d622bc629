// A colour scheme of four colour pairs, as a program chooses it and hands
// it to what draws with it (the menu to its pick list).
#pragma once

#include <cstdint>

struct ColorPair {
    uint8_t Fg;
    uint8_t Bg;
};

struct ColorScheme {
    ColorPair TitleColors;      // title bar, help line
    ColorPair FrameColors;      // pick-list frame and interior, the notch
    ColorPair ItemColors;       // list lines, labels
    ColorPair HighlightColors;  // the highlighted line, the notice
};
