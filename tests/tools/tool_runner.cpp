#include "tests/tools/tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tooltest {

TempDir::TempDir() : path(testsupport::MakeTempDirectory("fwy-tools")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string Bin(const std::string& tool) { return std::string(FWY_BIN_DIR) + "/" + tool; }

namespace {

std::vector<std::string> Environment(const Env& env) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(env.begin(), env.end(), [&](const auto& kv) { return kv.first == name; });
        if (!replaced) out.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) out.push_back(name + "=" + value);
    return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const Env& env, int in, int out, int err) {
    std::vector<std::string> envs = Environment(env);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(cwd.c_str()) != 0) _exit(125);
        execve(args[0], args.data(), envp.data());
        _exit(125);
    }
    return pid;
}

}  // namespace

Result RunProcess(const std::vector<std::string>& argv, const std::string& cwd, const Env& env, const std::string& input) {
    // Files rather than pipes: nothing can block, whatever the tool writes.
    char in_name[] = "/tmp/fwy-in-XXXXXX", out_name[] = "/tmp/fwy-out-XXXXXX", err_name[] = "/tmp/fwy-err-XXXXXX";
    int in = mkstemp(in_name), out = mkstemp(out_name), err = mkstemp(err_name);
    unlink(in_name);
    unlink(out_name);
    unlink(err_name);
    if (!input.empty() && write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("can't write input");
    lseek(in, 0, SEEK_SET);
    pid_t pid = Spawn(argv, cwd, env, in, out, err);
    Result r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    for (auto [fd, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        lseek(fd, 0, SEEK_SET);
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(got));
        close(fd);
    }
    close(in);
    return r;
}

pid_t Start(const std::vector<std::string>& argv, const std::string& cwd) {
    int null = open("/dev/null", O_RDWR);
    pid_t pid = Spawn(argv, cwd, {}, null, null, null);
    close(null);
    return pid;
}

void WriteFile(const std::string& path, const std::string& text, int mode) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::pair<std::string, std::string>> ListArchive(const std::string& archive) {
    Result r = RunProcess({"/usr/bin/unzip", "-Z", "-T", archive}, "/");
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream lines(r.out);
    std::string line;
    // -rw-r--r--  6.3 unx      362 b- defX 19950615.143020 ABC.FWY
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        if (w.size() >= 8 && w[6].size() == 15 && w[6][8] == '.') entries.emplace_back(w[7], w[6]);
    }
    return entries;
}

}  // namespace tooltest
