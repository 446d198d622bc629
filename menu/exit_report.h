// The menu's exit report, through which the program always ends.
#pragma once

#include <cstdint>

// The program's DOS exit codes; each has its line in the exit report.
enum ExitCode : uint8_t {
    NormalEnd = 0,
    NoUnpacker = 1,
    NoPacker = 2,
    NoGame = 3,
    UserAborted = 4,
};

// Draws the report screen and ends the program with the code.
[[noreturn]] void ExitReport(ExitCode code);
