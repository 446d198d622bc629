// Counts the whole-directory reads a program and the programs it starts
// make while it handles some keys: strace follows the program and its
// descendants, and every getdents64 that answers 0 (the end of a
// directory) is one read, put to the program that the process ran then.
#pragma once

#include <map>
#include <string>

#include "bench/pty_program.h"

namespace bench {

struct ProgramReads {
    int reads = 0;  // whole-directory reads
    int runs = 0;   // times the program was started (execve)
};

struct DirectoryReads {
    bool ok = false;
    std::string why;                              // when not ok
    std::map<std::string, ProgramReads> programs;  // by the name of the program file
    int total = 0;
};

// The program must be waiting for a key; `self` names it (its reads before
// any execve of its own). Types keys, waits for the next wait for a key.
DirectoryReads CountDirectoryReads(PtyProgram& program, const std::string& self, const std::string& keys,
                                   const std::string& traceFile);

// The program as strace runs it, following it and its descendants into
// traceFile.
ProgramOptions UnderStrace(const ProgramOptions& options, const std::string& traceFile);

// Reads of a trace that strace wrote with "-f -e trace=getdents64,execve";
// `self` names the reads of a process before its first execve.
void ParseTrace(const std::string& traceFile, const std::string& self, DirectoryReads& result);

}  // namespace bench
