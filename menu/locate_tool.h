// Finding an outside program along PATH and running it by its full path
// through the command interpreter: one rule and one way for both programs.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// What came of running a tool: whether it was found (by a path that the
// interpreter's command line can carry), and the status that came back
// through the command interpreter (ProgramNotStarted when the interpreter
// could not be started).
struct ToolRun {
    bool Found;
    int16_t Status;
};

// The tool was found and ended with status 0.
inline bool RanWell(const ToolRun& run) {
    return run.Found && run.Status == 0;
}

// The tool's full path, searched in the current directory and then along
// the whole of PATH, or empty text. A path with two blanks in a row counts
// as not found: the interpreter's command line is split at blanks and
// joined again with single ones, so that path would name another file. The
// text stays valid until the next call.
const PathText& LocateTool(TextRef toolName);

// Locates the tool (its name cut to 80 characters) and runs it by its full
// path with the argument text (cut to 80 characters, beginning with a
// blank where one is needed) through the command interpreter. Nothing is
// run when the tool is not found.
ToolRun LocateAndRunTool(TextRef toolName, TextRef arguments);
