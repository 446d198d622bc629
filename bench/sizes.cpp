#include "bench/sizes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "bench/dir_reads.h"
#include "bench/packers.h"
#include "bench/sessions.h"

namespace bench {
namespace fs = std::filesystem;

namespace {

const std::string KeyEnter = "\r";

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

std::string Thousands(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A course directory as a user's is when the menu starts: not changed in
// the last seconds (a directory changed the very moment before is read
// again by every search: its time cannot tell a later change).
void Settle(const std::string& directory) {
    fs::last_write_time(directory, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The files just made go to the disk now: a tool's flush during a
    // cycle would otherwise commit the bench's own writes too.
    sync();
}

// One pass of readdir over the whole directory, in this process.
double ReaddirPass(const std::string& directory) {
    auto start = Clock::now();
    DIR* dir = opendir(directory.c_str());
    Require(dir != nullptr, "cannot read " + directory);
    size_t entries = 0;
    while (readdir(dir) != nullptr) ++entries;
    closedir(dir);
    return Milliseconds(Clock::now() - start);
}

// Start to the first screen waiting for a key, then Escape.
double StartUp(const ProgramOptions& options) {
    Session session(options);
    Require(session->WaitForKeyWait(), options.program + " did not show its list");
    double ms = Milliseconds(session->LastArrival() - session->Started());
    session.Quit();
    return ms;
}

// What the play cycles of one session are measured into; a figure left
// null is not measured.
struct CycleFigures {
    Figure* time = nullptr;   // Enter to the list shown again
    Figure* bytes = nullptr;  // what the terminal receives meanwhile
    Figure* cpu = nullptr;    // the program's own CPU time (not its children's)
    Figure* peak = nullptr;   // its peak resident memory after the last cycle
};

// Play cycles on one session: Enter on the first course to the list shown
// again, each measured.
void PlayCycles(const ProgramOptions& options, int runs, const CycleFigures& f, bool peer) {
    auto add = [peer](Figure* figure, double value) {
        if (figure) (peer ? figure->peerSamples : figure->samples).push_back(value);
    };
    // What the runs before wrote goes to the disk first: the peer flushes
    // nothing, and our tools' flushes would otherwise commit its writes too.
    sync();
    Session session(options);
    Require(session->WaitForKeyWait(), options.program + " did not show its list");
    for (int run = 0; run < runs; ++run) {
        size_t before = session->BytesRead();
        long long cpuBefore = CpuTimeOf(session->Pid());
        auto sent = Clock::now();
        session->Send(KeyEnter);
        Require(session->WaitForKeyWait(std::chrono::seconds(30)), options.program + " did not come back after a game");
        add(f.time, Milliseconds(session->LastArrival() - sent));
        add(f.bytes, static_cast<double>(session->BytesRead() - before));
        // Waiting for a key, the program uses no CPU: its clock stands.
        long long cpuAfter = CpuTimeOf(session->Pid());
        if (cpuBefore >= 0 && cpuAfter >= 0) add(f.cpu, static_cast<double>(cpuAfter - cpuBefore) / 1e6);
    }
    if (auto m = MemoryOf(session->Pid())) add(f.peak, static_cast<double>(m->peak));
    session.Quit();
}

// The directory reads of one play cycle.
DirectoryReads ReadsOfACycle(const ProgramOptions& options, const std::string& self, const std::string& trace) {
    DirectoryReads reads;
    // A trace that saw no program started missed the cycle (the tracer was
    // not yet following on a loaded machine): taken again, three times at
    // most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Session session(options);
        Require(session->WaitForKeyWait(), options.program + " did not show its list");
        // The cycle counted is the second: it starts from the list that a
        // cycle left, as every cycle after the first does.
        session->Send(KeyEnter);
        Require(session->WaitForKeyWait(std::chrono::seconds(30)), options.program + " did not come back after a game");
        reads = CountDirectoryReads(*session, self, KeyEnter, trace);
        session.Quit();
        bool started = false;
        for (const auto& [name, counts] : reads.programs) started = started || counts.runs > 0;
        if (!reads.ok || started) break;
    }
    return reads;
}

std::string Describe(const DirectoryReads& reads) {
    if (!reads.ok) return "not counted: " + reads.why;
    std::string text;
    for (const auto& [name, counts] : reads.programs) {
        if (!text.empty()) text += ", ";
        text += name + " " + std::to_string(counts.reads);
        if (counts.runs > 1) text += " in " + std::to_string(counts.runs) + " runs";
    }
    return text;
}

// A PATH of about `length` characters: the usual folders and many others
// that do not exist, the built programs' folder first or last.
std::string LongPath(const Places& places, int length, bool toolsFirst) {
    std::string filler;
    for (int i = 0; static_cast<int>(filler.size()) < length - 40 - static_cast<int>(places.bin.size()); ++i) {
        char dir[48];
        std::snprintf(dir, sizeof dir, "/opt/no-such-folder-%05d:", i);
        filler += dir;
    }
    return toolsFirst ? places.bin + ":/usr/bin:/bin:" + filler.substr(0, filler.size() - 1)
                      : filler + places.bin + ":/usr/bin:/bin";
}

// A PATH as a user's usually is: the usual folders of the system, and
// ours (the tools', the game's) before or after them.
std::string UsualPath(const std::vector<std::string>& ours, bool oursFirst) {
    std::string folders;
    for (const std::string& folder : ours) folders += (folders.empty() ? "" : ":") + folder;
    return oursFirst ? folders + ":" + UsualFolders : std::string(UsualFolders) + ":" + folders;
}

}  // namespace

std::vector<Figure> MeasureSizes(const Places& places, const SizeOptions& o) {
    std::vector<Figure> figures;
    const bool peer = PeerAvailable();
    const std::string peerName = peer ? "dialog + Info-ZIP" : "";
    double largestPass = 0;
    Figure* largestStart = nullptr;
    std::vector<Figure> startFigures;
    double smallStart = 0;

    for (int size : o.sizes) {
        const std::string count = Thousands(size);
        std::printf("Measuring: %s files...\n", count.c_str());
        std::fflush(stdout);
        const std::string dir = places.work + "/files-" + std::to_string(size);
        int archives = 0;
        for (const auto& entry : fs::directory_iterator(o.archiveSet)) archives += entry.is_regular_file() ? 1 : 0;
        MakeCourseDirectory(o.archiveSet, dir, size - archives);
        Settle(dir);

        Figure pass{"One readdir pass, " + count + " files", "ms", {}, std::nullopt, "", {}, 2, "", {}};
        for (int run = 0; run < o.runs; ++run) pass.samples.push_back(ReaddirPass(dir));

        Figure start{"Start to first screen, " + count + " files", "ms", {}, std::nullopt, peerName, {}, 2, "", {}};
        for (int run = 0; run < o.runs; ++run) {
            start.samples.push_back(StartUp(MenuOptions(places, dir)));
            if (peer) start.peerSamples.push_back(StartUp(PeerOptions(places, dir)));
        }
        if (size == o.sizes.front()) smallStart = Median(start.samples);

        // The cycle with a game that ends at once, the tools' folder (with
        // the game's) before and after the usual folders of PATH.
        const bool first = size == o.sizes.front(), last = size == o.sizes.back();
        const double cycleRatio = first ? 0.75 : 0.8;
        std::vector<Figure> cycleFigures;
        for (bool toolsFirst : {true, false}) {
            const std::string where = std::string(toolsFirst ? "tools first" : "tools last") + " on PATH, " + count +
                                      " files";
            Figure time{"Play cycle, game ending at once, " + where, "ms", {}, std::nullopt, peerName, {}, 2, "",
                        cycleRatio};
            Figure cpu{"The menu's own CPU per play cycle, " + where, "ms", {}, std::nullopt, "", {}, 2, "", {}};
            if (first) cpu.target = 1.5;
            Figure peak{"Peak resident memory after play cycles (VmHWM), " + where, "KiB", {}, std::nullopt, "", {}, 0,
                        "", {}};
            if (last) peak.target = 2560;
            const Launch atOnce{"", UsualPath({o.instantGame, places.bin}, toolsFirst), true, true};
            // Ours and the peer take turns, a third of the runs at a time, so
            // that a busy spell of the machine falls on both.
            const int rounds = o.runs >= 9 ? 3 : 1;
            for (int round = 0; round < rounds; ++round) {
                const int runs = o.runs / rounds + (round < o.runs % rounds ? 1 : 0);
                PlayCycles(MenuOptions(places, dir, atOnce), runs, {&time, nullptr, &cpu, &peak}, false);
                if (peer) PlayCycles(PeerOptions(places, dir, atOnce), runs, {&time, nullptr, nullptr, nullptr}, true);
            }
            cycleFigures.insert(cycleFigures.end(), {time, cpu});
            if (toolsFirst || last) cycleFigures.push_back(peak);
        }

        Figure played{"Play cycle, real game playing itself, " + count + " files", "ms", {}, std::nullopt, peerName, {},
                      2, "", 0.5};
        Figure instantBytes{"Bytes per play cycle, game ending at once, " + count + " files", "B", {}, std::nullopt,
                            peerName, {}, 0, "", 0.5};
        Figure playedBytes{"Bytes per play cycle, real game, " + count + " files", "B", {}, std::nullopt, peerName, {}, 0,
                           "", {}};
        // The bytes do not depend on the directory: counted in the first.
        const Launch atOnce{o.instantGame, "", true, true};
        if (first) PlayCycles(MenuOptions(places, dir, atOnce), o.runs, {nullptr, &instantBytes}, false);
        PlayCycles(MenuOptions(places, dir), o.runs, {&played, first ? &playedBytes : nullptr}, false);
        if (peer) {
            if (first) PlayCycles(PeerOptions(places, dir, atOnce), o.runs, {nullptr, &instantBytes}, true);
            PlayCycles(PeerOptions(places, dir), o.runs, {&played, first ? &playedBytes : nullptr}, true);
        }

        // The reads of a cycle with the real game, and of a start, with the
        // tools' folder first and last on PATH: the same either way.
        std::vector<Figure> readFigures;
        for (bool toolsFirst : {true, false}) {
            const std::string where =
                std::string(toolsFirst ? "" : "tools last on PATH, ") + count + " files";
            const Launch launch{"", UsualPath({places.bin}, toolsFirst), true, true};
            Figure menuReads{"Directory reads per play cycle, the menu, " + where, "", {}, 1, "", {}, 0, "", {}};
            Figure toolReads{"Directory reads per play cycle, most of one tool run, " + where, "", {}, 1, "", {}, 0, "",
                             {}};
            Figure allReads{"Directory reads per play cycle, all programs, " + where, "", {}, std::nullopt, peerName, {},
                            0, "", {}};
            DirectoryReads ours =
                ReadsOfACycle(MenuOptions(places, dir, launch), "FWYMenu", places.work + "/trace-ours");
            if (ours.ok) {
                menuReads.samples.push_back(ours.programs["FWYMenu"].reads);
                double most = 0;
                for (const auto& [name, counts] : ours.programs) {
                    if (name == "FWYMenu" || counts.runs == 0) continue;
                    most = std::max(most, static_cast<double>(counts.reads) / counts.runs);
                }
                toolReads.samples.push_back(most);
                allReads.samples.push_back(ours.total);
            }
            allReads.note = "ours: " + Describe(ours);
            if (peer) {
                DirectoryReads theirs =
                    ReadsOfACycle(PeerOptions(places, dir, launch), "sh", places.work + "/trace-peer");
                if (theirs.ok) allReads.peerSamples.push_back(theirs.total);
                allReads.note += "; peer: " + Describe(theirs);
            }

            // The reads of a start, the menu under strace from its first step.
            Figure startReads{"Directory reads at start, " + where, "", {}, std::nullopt, peerName, {}, 0, "", {}};
            for (bool ours : {true, false}) {
                if (!ours && !peer) break;
                const std::string trace = places.work + (ours ? "/start-ours" : "/start-peer");
                DirectoryReads reads;
                if (access("/usr/bin/strace", X_OK) != 0) {
                    reads.why = "strace is not installed";
                } else {
                    const ProgramOptions options =
                        ours ? MenuOptions(places, dir, launch) : PeerOptions(places, dir, launch);
                    Session session(UnderStrace(options, trace));
                    if (session->WaitForKeyWait()) {
                        session.Quit();
                        ParseTrace(trace, ours ? "FWYMenu" : "sh", reads);
                    } else {
                        reads.why = "the program did not show its list under strace";
                    }
                }
                if (reads.ok) (ours ? startReads.samples : startReads.peerSamples).push_back(reads.total);
                startReads.note += std::string(startReads.note.empty() ? "" : "; ") + (ours ? "ours: " : "peer: ") +
                                   Describe(reads);
            }
            readFigures.insert(readFigures.end(), {startReads, menuReads, toolReads, allReads});
        }

        if (size == o.sizes.back()) largestPass = Median(pass.samples);
        figures.insert(figures.end(), {pass, start});
        figures.insert(figures.end(), cycleFigures.begin(), cycleFigures.end());
        figures.push_back(played);
        if (first) figures.insert(figures.end(), {instantBytes, playedBytes});
        figures.insert(figures.end(), readFigures.begin(), readFigures.end());
        if (last) {
            std::vector<Figure> packers = MeasureToolMemory(places, dir, count, true);
            figures.insert(figures.end(), packers.begin(), packers.end());
        }
        fs::remove_all(dir);
    }
    // Start-up in the largest directory against one pass over it.
    for (Figure& f : figures)
        if (f.label == "Start to first screen, " + Thousands(o.sizes.back()) + " files") largestStart = &f;
    if (largestStart) {
        Figure against = *largestStart;
        against.label = "Start, " + Thousands(o.sizes.back()) + " files, against 1.2 x one readdir pass";
        against.target = 1.2 * largestPass;
        against.peerSamples.clear();
        against.peerLabel.clear();
        figures.push_back(against);
    }

    // A PATH of 30,000 characters: start-up and a play cycle in the
    // smallest directory.
    std::printf("Measuring: a PATH of %s characters...\n", Thousands(o.pathLength).c_str());
    std::fflush(stdout);
    const std::string dir = places.work + "/long-path";
    MakeCourseDirectory(o.archiveSet, dir, 0);
    for (bool first : {true, false}) {
        const std::string where = first ? "tools' folder first" : "tools' folder last";
        Launch launch{"", LongPath(places, o.pathLength, first), true, true};
        Settle(dir);
        Figure start{"Start, PATH of " + Thousands(o.pathLength) + " characters, " + where, "ms", {}, smallStart + 1.0,
                     "", {}, 2, "", {}};
        Figure cycle{"Play cycle, PATH of " + Thousands(o.pathLength) + " characters, " + where, "ms", {},
                     std::nullopt, "", {}, 2, "", {}};
        try {
            for (int run = 0; run < o.runs; ++run) start.samples.push_back(StartUp(MenuOptions(places, dir, launch)));
            PlayCycles(MenuOptions(places, dir, launch), std::max(1, o.runs / 4), {&cycle}, false);
            start.note = "target: the start with a short PATH in the smallest directory, plus 1 ms";
        } catch (const std::exception& e) {
            start.note = std::string("does not work: ") + e.what();
        }
        figures.push_back(start);
        figures.push_back(cycle);
    }
    fs::remove_all(dir);
    return figures;
}

}  // namespace bench
