// Runs the built tools as processes in a temporary directory of their own.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/test_support.h"

namespace tooltest {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

using Env = std::vector<std::pair<std::string, std::string>>;

// The path of a built tool (COMMAND.COM, PKZIP.EXE, ...).
std::string Bin(const std::string& tool);

// Runs argv[0] (a path) in `cwd` with the environment changed by `env`
// (an empty value removes the variable) and `input` on standard input.
Result RunProcess(const std::vector<std::string>& argv, const std::string& cwd, const Env& env = {},
           const std::string& input = "");

// Starts a process without waiting; its output goes to /dev/null.
pid_t Start(const std::vector<std::string>& argv, const std::string& cwd);

void WriteFile(const std::string& path, const std::string& text, int mode = 0644);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // without following a symbolic link
// Sets the file's times to a local date and time.
using testsupport::SetLocalTime;
std::vector<std::string> Names(const std::string& dir);  // sorted

// unzip -Z -T: the name and "yyyymmdd.hhmmss" of each entry.
std::vector<std::pair<std::string, std::string>> ListArchive(const std::string& archive);

}  // namespace tooltest
