// The benchmark suite: every figure, measured on the built programs.
#pragma once

#include <vector>

#include "bench/course_dir.h"
#include "bench/table.h"

namespace bench {

struct SuiteOptions {
    int archives = 200;      // course archives in every directory
    std::vector<int> sizes{200, 10000, 100000};  // files in the directories, the archives among them
    int pathLength = 30000;  // the long PATH
    int runs = 21;           // repetitions of the timed figures
    int keyRuns = 3;         // program runs of the key walk
    long inProcessKeys = 200000;
    long terminalKeys = 2000;    // keys typed back to back at the real program
    std::string keyCostProgram;  // fwy_bench_keys
    std::string echoProgram;     // fwy_bench_echo
    bool flushWrites = true;     // flush the disk before each timed packer run
};

std::vector<Figure> RunSuite(const Places& places, const SuiteOptions& options);

}  // namespace bench
