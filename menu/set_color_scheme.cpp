#include "menu/menu_screen.h"
#include "screen/screen.h"

ColorScheme MenuColors{};

void SetColorScheme() {
    if (VideoSegment == MonochromeSegment)
        MenuColors = {{0, 7}, {0, 7}, {0, 7}, {7, 0}};
    else
        MenuColors = {{15, 4}, {14, 1}, {15, 1}, {15, 4}};
}
