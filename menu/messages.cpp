#include "menu/messages.h"

#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "screen/screen.h"

void WriteStatus(TextRef message) {
    WriteColored(1, 25, MenuColors.FrameColors.Fg, MenuColors.TitleColors.Bg, message);
}

void ShowPrompt(TextRef message) {
    ClearRow(25, MenuColors.TitleColors.Fg, MenuColors.TitleColors.Bg);
    WriteStatus(message);
    uint16_t end = message.Length < 80 ? message.Length : 80;
    MoveCursor(static_cast<uint8_t>(end), 25);
}

void ShowNotice(TextRef notice) {
    ShowPrompt(notice);
    if (ReadKeyChar() == 0) ReadKeyChar();
}
