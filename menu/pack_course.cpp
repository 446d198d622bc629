#include "content/course_check.h"
#include "menu/messages.h"
#include "menu/packing.h"
#include "menu/tools.h"

bool PackCourseFiles(TextRef base) {
    Text<8> name = MakeText<8>(base);
    Text<80> arguments = MakeText<80>(" -a ");
    Append(arguments, name);
    AppendChar(arguments, ' ');
    Append(arguments, name);
    Append(arguments, ".*");
    RunTool("PKZIP.EXE", arguments);

    // The loose files may be the only copy: they go only once the archive,
    // read after the packer ran, holds each of them as it lies here. What
    // the packer answered proves nothing either way.
    if (!PackedWell(name)) return false;
    DeleteCourseFiles(name);
    return true;
}

bool PackCourse(TextRef fileName) {
    Text<79> name = MakeText<79>(fileName);
    PathText fullPath, directory;
    Text<8> base;
    Text<4> extension;
    ExpandPath(name, fullPath);
    SplitPath(fullPath, directory, base, extension);
    return PackCourseFiles(base);
}

void DeleteCourseFiles(TextRef course) {
    Text<88> command = MakeText<88>("DEL ");
    Append(command, course);
    Append(command, ".FWY");
    RunShellCommand(command);
    command = MakeText<88>("DEL ");
    Append(command, course);
    Append(command, ".HOF");
    RunShellCommand(command);
}
