// The directories the bench runs in: real course archives, optionally
// among very many other files, and a folder of tools put first on PATH.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Where the built programs and the sources are.
struct Places {
    std::string bin;     // FWYMenu, COMMAND.COM, PKZIP.EXE, ...
    std::string source;  // the source tree (for the course generator)
    std::string work;    // a fresh temporary directory, removed at the end
};

// The name of the real course, first in the sorted list.
constexpr const char* PlayedCourse = "ABBEY";

// Writes a course of at least fwyBytes (NAME.FWY, from the course
// generator) and a hall of fame of hofBytes (NAME.HOF; 0: a hall of ten
// rounds that the game can read) in directory.
void WriteCourse(const Places& places, const std::string& directory, const std::string& name, size_t fwyBytes,
                 size_t hofBytes);

// Makes `directory` with `archives` real course archives packed by
// PKZIP.EXE, each from a course of its own (NAME.FWY, NAME.HOF): ABBEY.ZIP
// first in the list, its course of some 60 KB, the others of some 7 KB,
// dated over the years. No loose course is left in it.
void MakeArchiveSet(const Places& places, const std::string& directory, int archives);

// Makes `directory` with copies of the archives of `archiveSet` (dates
// kept) among `others` further files that are no archives, so that it holds
// `others` + the archives in all.
void MakeCourseDirectory(const std::string& archiveSet, const std::string& directory, int others);

// A folder holding GOLF.EXE as a copy of /bin/true: a game that ends at once.
std::string MakeInstantGame(const Places& places);

// Runs a program (no shell, argv[0] looked up on PATH) in directory, its
// input empty, its output to outputFile and errors discarded; waits and
// answers its exit status (128 + the signal that ended it).
int Spawn(const std::string& directory, const std::vector<std::string>& argv, const std::string& outputFile);

// Runs a program (no shell) in directory and waits; answers its exit status.
int RunQuietly(const std::string& directory, const std::string& program, const std::string& args);

void RemoveTree(const std::string& path);

}  // namespace bench
