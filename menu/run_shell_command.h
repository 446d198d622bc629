// Running a command line through the command interpreter named by COMSPEC,
// with "/C" so that it runs that one command and ends.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Runs the tail " /C " + command + arguments, bracketed by the vector
// swap, and gives RunProgram's status. A tail longer than the platform's
// capacity is not run at all (ProgramNotStarted): cut short, it would name
// other files.
int16_t RunThroughInterpreter(TextRef command, TextRef arguments);

// DEL NAME.FWY, then DEL NAME.HOF: the unpacked files of the course with
// that base name.
void DeleteCourseFiles(TextRef baseName);
