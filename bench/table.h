// The figures the bench measures and the table it prints: each figure's
// median over repeated runs, its target, whether the target is met, and
// where a peer program exists, the peer's median and the ratio.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

double Median(std::vector<double> samples);

struct Figure {
    std::string label;
    std::string unit;      // "B", "us", "ms", "KiB", ""
    std::vector<double> samples;
    std::optional<double> target;  // at most this; none: the peer's median, or reported only
    std::string peerLabel;
    std::vector<double> peerSamples;  // the same figure of a peer program, measured in the same run
    int decimals = 1;
    std::string note;  // printed after the table
    std::optional<double> peerRatio;  // no target: at most this times the peer's median
};

// Prints the table to stdout.
void PrintTable(const std::vector<Figure>& figures);

}  // namespace bench
