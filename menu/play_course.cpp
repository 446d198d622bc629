#include "menu/play_course.h"

#include "menu/messages.h"
#include "menu/packing.h"
#include "menu/tools.h"
#include "outside/course_check.h"
#include "outside/run_shell_command.h"
#include "platform/name_rules.h"
#include "platform/platform.h"

namespace {

void CouldNotPack(TextRef course) {
    Text<80> notice;
    Assemble(notice, " Could not pack ", course, ": its files stay unpacked. Press any key... ");
    ShowNotice(notice);
}

// The course's file N + extension as DOS spells it, in capitals.
Text<12> CourseFile(TextRef course, TextRef extension) {
    Text<12> name{};
    Assemble(name, course, extension);
    for (uint16_t i = 0; i < name.Length; ++i) name.Chars[i] = namerules::UpperAscii(name.Chars[i]);
    return name;
}

// Where a course file the game changed is kept: a folder of the course
// directory, which no search for courses or archives looks into.
constexpr const char* KeptFolder = "FWYKEPT";

// Tells the player which course file changed and where it went.
void TellSetAside(TextRef course) {
    Text<80> notice;
    Assemble(notice, " ", CourseFile(course, ".FWY"), " changed during the game: moved to ");
    Append(notice, KeptFolder);
    Append(notice, ". Press any key... ");
    ShowNotice(notice);
}

// Moves N.FWY into the folder, as N.FWY there or, when that is taken, the
// first of N.001 to N.999 that is free; never over another file.
bool SetAside(TextRef course) {
    MakeDirectory(KeptFolder);  // there already from an earlier game: fine
    Text<12> fwy = CourseFile(course, ".FWY");
    for (uint16_t n = 0; n < 1000; ++n) {
        Text<24> kept{};
        Assign(kept, KeptFolder);
        AppendChar(kept, PathSeparator);
        if (n == 0) {
            Append(kept, fwy);
        } else {
            Append(kept, CourseFile(course, "."));
            for (uint16_t unit = 100; unit > 0; unit = static_cast<uint16_t>(unit / 10))
                AppendChar(kept, static_cast<uint8_t>('0' + n / unit % 10));
        }
        int16_t status = RenameFile(fwy, kept);
        if (status == 0) return true;
        if (status != AccessDenied) return false;
    }
    return false;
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

    // A round is packed back into the archive: one that cannot be written
    // (read-only) would leave the course unpacked after every game.
    Text<12> archive = CourseFile(course, ".ZIP");
    int16_t access = CheckWriteAccess(archive);
    if (access != 0 && access != FileNotFound) {
        Text<80> notice;
        Assemble(notice, " Could not play ", course, ": ");
        Append(notice, archive);
        Append(notice, " is read-only. Press any key... ");
        ShowNotice(notice);
        return;
    }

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

    // The game never writes its course file: one that differs from the
    // archive's copy was changed meanwhile (a game gone wrong, a full or
    // damaged disk). The archive's copy stays the course, and the changed
    // one is kept apart, where no start packs it over that copy.
    // One comparison tells both; a course file set aside is checked
    // without again.
    CourseCopies copies = CompareCourseWithArchive(course);
    bool setAside = copies.Fwy == LooseCopy::Changed && SetAside(course);
    if (!(setAside ? PackedWell(course) : PackedWell(copies))) {
        if (setAside) TellSetAside(course);
        CouldNotPack(course);
        return;
    }
    if (setAside) {
        DeleteCourseFile(course, ".HOF");
        TellSetAside(course);
        return;
    }
    DeleteCourseFiles(course);
}

}  // namespace
