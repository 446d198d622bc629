#include "menu/menu_screen.h"
#include "menu/tools.h"
#include "platform/platform.h"

ToolRun RunTool(TextRef toolName, TextRef arguments) {
    ShowTitle();
    MoveCursor(1, 2);
    return LocateAndRunTool(toolName, arguments);
}
