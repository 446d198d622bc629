// fwy_bench [--quick]: measures the programs as built and prints the table.
// --quick runs every figure once on a small input (a check that the suite
// works, not a measurement).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/suite.h"

int main(int argc, char** argv) {
    bench::SuiteOptions options;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: fwy_bench [--quick]\n");
            return 2;
        }
    }
    if (quick) {
        options.archives = 30;
        options.sizes = {30, 1000};
        options.runs = 2;
        options.keyRuns = 1;
        options.inProcessKeys = 2000;
        options.terminalKeys = 200;
        options.flushWrites = false;
    }
    bench::Places places;
    places.bin = FWY_BIN_DIR;
    places.source = FWY_SOURCE_DIR;
    options.keyCostProgram = FWY_KEY_COST_PROGRAM;
    options.echoProgram = FWY_ECHO_PROGRAM;
    std::string base = std::filesystem::temp_directory_path() / "fwy-bench-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    places.work = base;
    int status = 0;
    try {
        std::vector<bench::Figure> figures = bench::RunSuite(places, options);
        bench::PrintTable(figures);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fwy_bench: %s\n", e.what());
        status = 1;
    }
    bench::RemoveTree(places.work);
    return status;
}
