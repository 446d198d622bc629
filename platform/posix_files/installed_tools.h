// Where the stand-in tools lie once installed, found from the running
// program's own file, and the command interpreter COMSPEC names by default.
#pragma once

#include <string>

namespace posixfiles {

// The folder of the running program's file, read once a run.
const std::string& ProgramDirectory();

// The folder the stand-in tools are installed in, found from the program's
// own folder; it does not exist in the build tree.
const std::string& InstalledToolsDirectory();

// The command interpreter COMSPEC names when it is not set: COMMAND.COM
// of the installed tools' folder, or, when that holds none (the build
// tree), the one beside the program.
std::string DefaultInterpreter();

}  // namespace posixfiles
