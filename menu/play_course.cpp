#include "menu/course_check.h"
#include "menu/messages.h"
#include "menu/packing.h"
#include "menu/run_shell_command.h"
#include "menu/tools.h"

namespace {

void CouldNotPack(TextRef course) {
    Text<80> notice;
    Assemble(notice, " Could not pack ", course, ": its files stay unpacked. Press any key... ");
    ShowNotice(notice);
}

void PlayWithToolsFound(TextRef courseName);

}  // namespace

void PlayCourse(TextRef courseName) {
    // All three are found before the first child runs, while the directory
    // is as the list read it: a search of it after a child would read it
    // again. The file found is run while it is still there; a tool gone
    // meanwhile is searched for afresh.
    const char* const tools[] = {"PKZIP.EXE", "PKUNZIP.EXE", "GOLF.EXE"};
    for (const char* tool : tools) LocateToolAhead(tool);
    PlayWithToolsFound(courseName);
    ForgetToolsAhead();
}

namespace {

void PlayWithToolsFound(TextRef courseName) {
    TextRef course = Leading(courseName, 8);
    Text<40> arguments;

    // Loose files of this course are newer than its archive (a pack that
    // failed, a game cut short): they go in first, or unpacking would put
    // the archive's older ones over them.
    if (CourseFilesLoose(course) && !PackCourseFiles(course)) {
        CouldNotPack(course);
        return;
    }

    // Only the course's own files come out: members named like other
    // courses or archives stay in the archive.
    Assign(arguments, " ");
    Append(arguments, course);
    Append(arguments, " ");
    Append(arguments, course);
    Append(arguments, ".FWY ");
    Append(arguments, course);
    Append(arguments, ".HOF");
    RunTool("PKUNZIP.EXE", arguments);

    // Played only on what the archive lists, whole: a hall that did not
    // come out would be replaced by a one-round one when packed back.
    // Nothing of the course lay loose before, so whatever came out is a
    // copy of what the archive still holds.
    if (!UnpackedWell(course)) {
        if (CourseFilesLoose(course)) DeleteCourseFiles(course);
        Text<80> notice;
        Assemble(notice, " Could not unpack ", course, ": the game was not started. Press any key... ");
        ShowNotice(notice);
        return;
    }

    ToolRun game = RunTool("GOLF.EXE", "");
    if (!game.Found) ShowNotice(" Could not find GOLF.EXE: the course is packed back unplayed. Press any key... ");

    // Only the course's own hall goes back: a stray X.HOF is never spread
    // into other archives.
    Assemble(arguments, " -a ", course, " ");
    Append(arguments, course);
    Append(arguments, ".HOF");
    RunTool("PKZIP.EXE", arguments);
    if (!PackedWell(course)) {
        CouldNotPack(course);
        return;
    }
    DeleteCourseFiles(course);
}

}  // namespace
