#include "menu/exit_report.h"

#include "menu/menu_screen.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

const char* ReportText(ExitCode code) {
    switch (code) {
        case NormalEnd: return "0: Normal termination.";
        case NoUnpacker: return "1: Could not find PKUNZIP.EXE";
        case NoPacker: return "2: Could not find PKZIP.EXE";
        case NoGame: return "3: Could not find GOLF.EXE";
        case UserAborted: return "4: User aborted.";
    }
    return "";
}

}  // namespace

void ExitReport(ExitCode code) {
    ShowTitle();
    Text<12> prefix = MakeText<12>("Exit Code ");
    Text<80> line = MakeText<80>(prefix);
    Append(line, ReportText(code));
    // Characters only: the line keeps the console attribute of the cleared row.
    WriteText(1, 3, line);
    MoveCursor(1, 4);
    StopProgram(code);
}
