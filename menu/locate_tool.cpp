#include "menu/locate_tool.h"

#include "menu/run_shell_command.h"

namespace {

constexpr uint16_t NameLimit = 80;

// Large texts live here rather than on the stack, which is 3,072 bytes on
// DOS.
PathText PathList;
PathText Found;
PathText FullPath;

bool HasTwoBlanks(const PathText& path) {
    for (uint16_t i = 0; i + 1 < path.Length; ++i)
        if (path.Chars[i] == ' ' && path.Chars[i + 1] == ' ') return true;
    return false;
}

}  // namespace

const PathText& LocateTool(TextRef toolName) {
    GetEnvironment("PATH", PathList);
    LocateOnPath(Leading(toolName, NameLimit), PathList, Found);
    FullPath.Length = 0;
    if (Found.Length != 0) ExpandPath(Found, FullPath);
    if (HasTwoBlanks(FullPath)) FullPath.Length = 0;
    return FullPath;
}

ToolRun LocateAndRunTool(TextRef toolName, TextRef arguments) {
    const PathText& tool = LocateTool(toolName);
    if (tool.Length == 0) return {false, ProgramNotStarted};
    return {true, RunThroughInterpreter(tool, Leading(arguments, NameLimit))};
}
