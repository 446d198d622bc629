#include "menu/menu_screen.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace {

// The keys of the pick list; the first three characters picture the Enter
// key, then come the cursor keys with the arrows between bars.
const char HelpLine[] =
    "\x11\xC4\xD9" ": Select     Initial"
    "\xB3" "\x18" "\xB3" "\x19" "\xB3" "PgUp" "\xB3" "PgDn" "\xB3" "Home" "\xB3"
    "End: HighLight     Escape: Abort";

constexpr uint8_t BackgroundPattern = 0xB0;  // light shade

}  // namespace

void ShowMenuScreen() {
    ShowTitle();
    FillBox(1, 2, 80, 24, 7, 0, BackgroundPattern);
    const ColorPair& colors = MenuColors.TitleColors;
    ClearRow(25, colors.Fg, colors.Bg);
    CenterText(25, colors.Fg, colors.Bg, HelpLine);
}
