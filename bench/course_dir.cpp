#include "bench/course_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace bench {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}


void SetTime(const std::string& path, time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// 8-character course names that sort after "abbey".
std::string CourseName(int n) {
    static const char* const stems[] = {"BIRCH", "CEDAR", "DUNES", "EAGLE", "FERN", "GLEN",  "HEATH", "IVY",
                                        "JUNIP", "KEST",  "LAKES", "MAPLE", "NORTH", "OAK",   "PINE",  "QUARY",
                                        "RIDGE", "SPY",   "THIST", "UPLND", "VALE",  "WILLW", "YEW",   "ZEPH"};
    constexpr int count = sizeof stems / sizeof stems[0];
    return std::string(stems[n % count]) + std::to_string(n / count);
}

}  // namespace

int Spawn(const std::string& directory, const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunQuietly(const std::string& directory, const std::string& program, const std::string& args) {
    std::vector<std::string> argv{program};
    for (auto& w : Words(args)) argv.push_back(w);
    return Spawn(directory, argv, "/dev/null");
}

void WriteCourse(const Places& places, const std::string& directory, const std::string& name, size_t fwyBytes,
                 size_t hofBytes) {
    const std::string fwy = directory + "/" + name + ".FWY";
    const std::string generator = places.source + "/tools/golf/make-course.awk";
    for (int notes = 0;; notes += 50) {
        Spawn(directory, {"awk", "-f", generator, "-v", "seed=1989", "-v", "holes=18", "-v", "title=Bench Links", "-v",
                          "notes=" + std::to_string(notes)},
              fwy);
        if (fs::file_size(fwy) >= fwyBytes) break;
        if (notes > 20000) throw std::runtime_error("the course generator makes no larger course");
    }
    // A hall of fame: the header, then rounds best first; one the game
    // reads holds at most ten, a larger one is only bytes to the packers.
    std::ofstream hof(directory + "/" + name + ".HOF", std::ios::binary);
    std::string text = "HOF 1\n";
    std::mt19937 random(5);
    static const char* const players[] = {"Arnold", "Jack", "Gary", "Seve", "Nick", "Annika", "Laura"};
    const int entries = hofBytes == 0 ? 10 : 1 << 30;
    for (int i = 0; i < entries && (hofBytes == 0 || text.size() < hofBytes); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%d 19%02d-%02d-%02d %s\n", 60 + i / 8, 80 + static_cast<int>(random() % 20),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28), players[random() % 7]);
        text += line;
    }
    if (hofBytes != 0) {
        text.resize(hofBytes);
        text.back() = '\n';
    }
    hof << text;
}

void MakeArchiveSet(const Places& places, const std::string& directory, int archives) {
    fs::create_directories(directory);
    WriteCourse(places, directory, "SAMPLE", 0, 0);
    std::string sample;
    {
        std::ifstream in(directory + "/SAMPLE.FWY", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        sample = text.str();
    }
    const std::string hall = [&] {
        std::ifstream in(directory + "/SAMPLE.HOF", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    fs::remove(directory + "/SAMPLE.FWY");
    fs::remove(directory + "/SAMPLE.HOF");
    std::mt19937 random(1989);
    const time_t from = 599616000;  // 1989
    const time_t span = 18 * 365 * 86400;
    for (int i = 0; i < archives; ++i) {
        const std::string name = i == 0 ? std::string(PlayedCourse) : CourseName(i);
        if (i == 0) {
            WriteCourse(places, directory, name, 61440, 0);
        } else {
            // The sample course under a title of its own.
            std::string course = sample;
            size_t title = course.find("TITLE ");
            if (title != std::string::npos) {
                size_t end = course.find('\n', title);
                course.replace(title, end - title, "TITLE " + name + " Links");
            }
            std::ofstream(directory + "/" + name + ".FWY", std::ios::binary) << course;
            std::ofstream(directory + "/" + name + ".HOF", std::ios::binary) << hall;
        }
        if (RunQuietly(directory, places.bin + "/PKZIP.EXE", "-a " + name + " " + name + ".FWY " + name + ".HOF") != 0)
            throw std::runtime_error("PKZIP.EXE could not pack the bench course " + name);
        fs::remove(directory + "/" + name + ".FWY");
        fs::remove(directory + "/" + name + ".HOF");
        SetTime(directory + "/" + name + ".ZIP", from + static_cast<time_t>(random() % span));
    }
}

void MakeCourseDirectory(const std::string& archiveSet, const std::string& directory, int others) {
    fs::create_directories(directory);
    for (const auto& entry : fs::directory_iterator(archiveSet)) {
        const std::string to = directory + "/" + entry.path().filename().string();
        fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        fs::last_write_time(to, fs::last_write_time(entry.path()));
    }
    for (int i = 0; i < others; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "/r%07d.dat", i);
        int fd = open((directory + file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot make the other files");
        close(fd);
    }
}

std::string MakeInstantGame(const Places& places) {
    std::string dir = places.work + "/instant-game";
    fs::create_directories(dir);
    fs::copy_file("/bin/true", dir + "/GOLF.EXE", fs::copy_options::overwrite_existing);
    fs::permissions(dir + "/GOLF.EXE", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return dir;
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

}  // namespace bench
