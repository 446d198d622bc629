#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/posix_files/dos_names.h"
#include "tools/command/command.h"
#include "tools/common/directory.h"

namespace command {

namespace {

std::string Join(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool IsProgram(const std::string& name, const std::string& dir) {
    std::string path = Join(dir, name);
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// The name exactly, then regardless of case, in one directory.
std::string LocateIn(const std::string& dir, const std::string& name) {
    if (IsProgram(name, dir)) return Join(dir, name);
    std::string found = tools::FindName(tools::ListDirectory(dir), name, IsProgram, dir);
    return found.empty() ? std::string() : Join(dir, found);
}

}  // namespace

std::string LocateProgram(const std::string& word, const char* path_list) {
    if (word.find('/') != std::string::npos) {
        std::string dir = tools::DirectoryOf(word), base = tools::BaseOf(word);
        if (base.empty()) return {};
        return LocateIn(dir, base);
    }
    if (std::string found = LocateIn(".", word); !found.empty()) return found;
    std::string list = path_list != nullptr ? path_list : "";
    size_t pos = 0;
    while (pos <= list.size() && !list.empty()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos) end = list.size();
        // An empty element names the current directory, as in POSIX.
        std::string dir = end > pos ? list.substr(pos, end - pos) : std::string(1, '.');
        if (std::string found = LocateIn(dir, word); !found.empty()) return found;
        pos = end + 1;
    }
    return {};
}

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
    // The interpreter has nothing left to do once the program runs: it
    // becomes the program, as a shell does with the last command of -c.
    // Its exit status, or the signal that ends it, is the interpreter's.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    std::fprintf(stderr, "Bad command or file name\n");
    return 126;
}

}  // namespace command
