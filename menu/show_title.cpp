#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "screen/screen.h"

void ShowTitle() {
    ClearScreen();
    WriteColored(1, 1, MenuColors.TitleColors.Fg, MenuColors.TitleColors.Bg, RepeatChar(80, ' '));
    CenterText(1, MenuColors.TitleColors.Fg, MenuColors.TitleColors.Bg, " FWY Course Menu 5.0 ");
}
