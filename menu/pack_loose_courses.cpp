#include "menu/exit_report.h"
#include "menu/menu_screen.h"
#include "menu/messages.h"
#include "menu/packing.h"
#include "menu/tools.h"
#include "platform/platform.h"

namespace {

// The loose courses found at start, in directory order.
Text<12> LooseCourses[MaxLooseCourses];

}  // namespace

void PackLooseCourses() {
    SearchRecord search;
    int16_t status = FindFirstFile("*.FWY", ArchiveAttribute, search);
    if (status != 0) return;

    ShowTitle();
    WriteStatus(" Reading directory... ");
    uint16_t count = 0;
    while (status == 0 && count < MaxLooseCourses) {
        LooseCourses[count++] = search.Name;
        status = FindNextFile(search);
    }

    Text<80> prompt = MakeText<80>(" Need to compress ");
    AppendDecimal(prompt, count);
    Append(prompt, " course(s). Proceed? [Y/n]  ");
    ShowPrompt(prompt);
    // One key only: an extended key accepts on its 0, its scan code stays.
    uint8_t key = ReadKeyChar();
    if (key == 'n' || key == 'N') ExitReport(UserAborted);

    // Found once for all of them: each packing changes the directory.
    LocateToolAhead("PKZIP.EXE");
    uint16_t failed = 0;
    for (uint16_t i = 0; i < count; ++i)
        if (!PackCourse(LooseCourses[i])) ++failed;
    ForgetToolsAhead();

    if (failed > 0) {
        Text<80> notice = MakeText<80>(" ");
        AppendDecimal(notice, failed);
        Append(notice, " course(s) could not be packed and stay unpacked. Press any key... ");
        ShowNotice(notice);
    }
}
