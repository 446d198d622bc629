#include "bench/packers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace bench {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Ran {
    double milliseconds = 0;
};

// One run of a program (no shell, argv[0] looked up on PATH) in
// `directory`, its output discarded; it must end with 0.
Ran RunOnce(const std::string& directory, const std::vector<std::string>& argv, bool flush) {
    if (flush) sync();
    auto start = Clock::now();
    int status = Spawn(directory, argv, "/dev/null");
    Ran ran{std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
    if (status != 0) throw std::runtime_error(argv[0] + " failed in " + directory);
    return ran;
}

// The peak resident memory (VmHWM) of a run of the program, read when it
// is about to end, under ptrace: a child's ru_maxrss would count the
// memory of the bench it was forked from. Empty when it can't be traced.
// `environment`: variables set for it beside the bench's own.
std::optional<long> PeakOf(const std::string& directory, const std::vector<std::string>& argv,
                           const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (chdir(directory.c_str()) != 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    std::optional<long> peak;
    int status = 0;
    // Stopped at the exec; then at the exit, its memory still there.
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status) &&
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) == 0) {
        for (;;) {
            if (ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0 || waitpid(pid, &status, 0) != pid) break;
            if (!WIFSTOPPED(status)) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    throw std::runtime_error(argv[0] + " failed in " + directory);
                break;
            }
            if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
                std::ifstream in("/proc/" + std::to_string(pid) + "/status");
                for (std::string line; std::getline(in, line);)
                    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
            }
        }
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {  // not traced after all: ended, whatever it did
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return peak;
}

bool Have(const std::string& program) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

std::vector<Figure> MeasurePackers(const Places& places, int runs, bool flush) {
    const std::string dir = places.work + "/packers-update";
    fs::create_directories(dir);
    WriteCourse(places, dir, "BENCH", 61440, 5120);
    const std::string pkzip = places.bin + "/PKZIP.EXE";
    RunOnce(dir, {pkzip, "-a", "BENCH", "BENCH.FWY", "BENCH.HOF"}, false);
    fs::rename(dir + "/BENCH.ZIP", dir + "/ours.zip");
    const bool peer = Have("zip");
    if (peer) RunOnce(dir, {"zip", "-q", "theirs.zip", "BENCH.FWY", "BENCH.HOF"}, false);

    Figure update{"PKZIP.EXE -a of a hall into an existing archive", "ms", {}, std::nullopt, peer ? "zip" : "", {}, 2,
                  "", 1.2};
    for (int run = 0; run < runs; ++run) {
        fs::copy_file(dir + "/ours.zip", dir + "/BENCH.ZIP", fs::copy_options::overwrite_existing);
        update.samples.push_back(RunOnce(dir, {pkzip, "-a", "BENCH", "BENCH.HOF"}, flush).milliseconds);
        if (peer) {
            fs::copy_file(dir + "/theirs.zip", dir + "/update.zip", fs::copy_options::overwrite_existing);
            update.peerSamples.push_back(RunOnce(dir, {"zip", "-q", "update.zip", "BENCH.HOF"}, flush).milliseconds);
        }
    }
    update.note = "PKZIP.EXE -a BENCH BENCH.HOF into an archive of BENCH.FWY (60 KB) and BENCH.HOF (5 KB), against "
                  "zip -q of the same into zip's archive of both; PKZIP.EXE flushes the new archive and the directory "
                  "to the disk, zip does not";
    if (!peer) update.note = "Info-ZIP zip is not installed: no peer";

    std::vector<Figure> figures{update};
    for (const char* tool : {"PKZIP.EXE", "PKUNPAK.EXE"}) {
        Figure start{std::string(tool) + " --version, start to end", "ms", {}, std::nullopt, "true", {}, 2, "", {}};
        for (int run = 0; run < runs; ++run) {
            start.samples.push_back(RunOnce(dir, {places.bin + "/" + tool, "--version"}, false).milliseconds);
            start.peerSamples.push_back(RunOnce(dir, {"/bin/true"}, false).milliseconds);
        }
        figures.push_back(start);
    }
    fs::remove_all(dir);
    return figures;
}

std::vector<Figure> MeasureToolMemory(const Places& places, const std::string& directory, const std::string& count,
                                      bool target) {
    std::optional<double> most;
    if (target) most = 2560;
    auto figure = [&](const std::string& run) {
        return Figure{"Peak resident memory, " + run + ", " + count + " files", "KiB", {}, most, "", {}, 0, "", {}};
    };
    Figure unzipPeak = figure("PKUNZIP.EXE ABBEY ABBEY.FWY ABBEY.HOF");
    Figure golfPeak = figure("GOLF.EXE playing by itself");
    Figure zipPeak = figure("PKZIP.EXE -a ABBEY *.HOF");
    Figure delPeak = figure("COMMAND.COM /C DEL ABBEY.FWY");
    Figure arcPeak = figure("PKUNPAK.EXE -x");
    auto measure = [](Figure& figure, std::optional<long> peak) {
        if (peak) figure.samples.push_back(static_cast<double>(*peak));
        else figure.note = "not measured: the tool could not be traced here (ptrace)";
    };
    // A play cycle's tools in its order: the course unpacked, played, its
    // hall packed back (here every .HOF there), the course file deleted.
    measure(unzipPeak, PeakOf(directory, {places.bin + "/PKUNZIP.EXE", "ABBEY", "ABBEY.FWY", "ABBEY.HOF"}));
    measure(golfPeak, PeakOf(directory, {places.bin + "/GOLF.EXE"}, {{"GOLF_AUTOPLAY", "1"}, {"GOLF_PLAYER", "Bench"}}));
    const std::string hall = directory + "/ABBEY.HOF";
    WriteCourse(places, places.work, "HALL", 0, 0);
    if (!fs::exists(hall)) fs::copy_file(places.work + "/HALL.HOF", hall);
    measure(zipPeak, PeakOf(directory, {places.bin + "/PKZIP.EXE", "-a", "ABBEY", "*.HOF"}));
    measure(delPeak, PeakOf(directory, {places.bin + "/COMMAND.COM", "/C", "DEL", "ABBEY.FWY"}));
    fs::remove(hall);
    fs::remove(directory + "/ABBEY.FWY");

    // An ARC of a course, unpacked into the directory and taken away again.
    if (Have("arc")) {
        const std::string source = places.work + "/arc-source";
        fs::create_directories(source);
        fs::copy_file(places.work + "/HALL.FWY", source + "/BENCHARC.FWY", fs::copy_options::overwrite_existing);
        fs::copy_file(places.work + "/HALL.HOF", source + "/BENCHARC.HOF", fs::copy_options::overwrite_existing);
        Spawn(source, {"arc", "a", "BENCHARC.ARC", "BENCHARC.FWY", "BENCHARC.HOF"}, "/dev/null");
        fs::copy_file(source + "/BENCHARC.ARC", directory + "/BENCHARC.ARC", fs::copy_options::overwrite_existing);
        measure(arcPeak, PeakOf(directory, {places.bin + "/PKUNPAK.EXE", "-x", "BENCHARC"}));
        for (const char* name : {"BENCHARC.ARC", "BENCHARC.FWY", "BENCHARC.HOF"}) fs::remove(directory + "/" + name);
        fs::remove_all(source);
    } else {
        arcPeak.note = "Debian's arc is not installed: no ARC to unpack";
    }
    fs::remove(places.work + "/HALL.FWY");
    fs::remove(places.work + "/HALL.HOF");
    return {unzipPeak, golfPeak, zipPeak, delPeak, arcPeak};
}

}  // namespace bench
