// The command interpreter's parts: the line, DEL, and the program search.
#pragma once

#include <string>
#include <vector>

namespace command {

// The words after /C joined with single blanks and split again at blanks:
// nothing else in the line means anything.
std::vector<std::string> SplitLine(const std::vector<std::string>& words);

// DEL and ERASE: removes the regular files of the current directory that
// each parameter names (a DOS wildcard, or a name taken literally), all
// regardless of case. Returns the exit status.
int DeleteFiles(const std::vector<std::string>& params);

// The program a command word names: a word with "/" is a path, looked up
// in its own directory; any other is found along PATH by
// posixfiles::LocateProgram (the current directory first). Empty when
// there is none.
std::string LocateProgram(const std::string& word, const char* path_list);

// Runs the program with the line's words as its arguments (the first word
// becomes argv[0]) in place of the interpreter, so that the program's exit
// status (or the signal that ends it) is the interpreter's. Returns only
// when it could not be started: 126.
int RunProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace command
