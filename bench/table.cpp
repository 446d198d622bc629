#include "bench/table.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

std::string Number(double value, int decimals, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

}  // namespace

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t n = samples.size();
    return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

void PrintTable(const std::vector<Figure>& figures) {
    size_t labelWidth = 6;
    for (const Figure& f : figures) labelWidth = std::max(labelWidth, f.label.size());
    std::printf("%-*s  %12s  %5s  %12s  %4s  %-18s %12s  %6s\n", static_cast<int>(labelWidth), "Figure", "Median",
                "Runs", "Target", "Met", "Peer", "Peer median", "Ratio");
    std::printf("%s\n", std::string(labelWidth + 88, '-').c_str());
    for (const Figure& f : figures) {
        std::string median = f.samples.empty() ? "n/a" : Number(Median(f.samples), f.decimals, f.unit);
        std::string target = "-", met = "-", peer = "", peerMedian = "", ratio = "";
        std::optional<double> limit = f.target;
        if (limit) target = "<= " + Number(*limit, f.decimals, f.unit);
        if (!f.peerSamples.empty()) {
            double p = Median(f.peerSamples);
            peer = f.peerLabel;
            peerMedian = Number(p, f.decimals, f.unit);
            if (p > 0 && !f.samples.empty()) {
                char r[32];
                std::snprintf(r, sizeof r, "%.2f", Median(f.samples) / p);
                ratio = r;
            }
            if (!limit && f.peerRatio) {
                limit = p * *f.peerRatio;
                char t[32];
                std::snprintf(t, sizeof t, "<= %.2g x peer", *f.peerRatio);
                target = t;
            } else if (!limit) {
                limit = p;  // the peer's figure is the target
                target = "<= peer";
            }
        }
        if (limit && !f.samples.empty()) met = Median(f.samples) <= *limit ? "yes" : "NO";
        std::printf("%-*s  %12s  %5zu  %12s  %4s  %-18s %12s  %6s\n", static_cast<int>(labelWidth), f.label.c_str(),
                    median.c_str(), f.samples.size(), target.c_str(), met.c_str(), peer.c_str(), peerMedian.c_str(),
                    ratio.c_str());
    }
    bool notes = false;
    for (const Figure& f : figures) {
        if (f.note.empty()) continue;
        if (!notes) std::printf("\n");
        notes = true;
        std::printf("- %s: %s\n", f.label.c_str(), f.note.c_str());
    }
}

}  // namespace bench
