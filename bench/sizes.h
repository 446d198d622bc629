// What a user meets as the directory grows: start-up, the play cycle (with
// the real game playing by itself, and with a game that ends at once), the
// bytes and the directory reads of a play cycle, each beside the peer in
// the same run; and a very long PATH.
#pragma once

#include <string>
#include <vector>

#include "bench/course_dir.h"
#include "bench/table.h"

namespace bench {

struct SizeOptions {
    std::vector<int> sizes;  // files in each directory, the archives among them
    int runs = 21;
    int pathLength = 30000;
    std::string archiveSet;  // the course archives, copied into each directory
    std::string instantGame;  // a folder with a GOLF.EXE that ends at once
};

std::vector<Figure> MeasureSizes(const Places& places, const SizeOptions& options);

}  // namespace bench
