#include <unistd.h>

#include <cstdio>

#include "platform/posix_files/locate.h"
#include "tools/command/command.h"
#include "tools/common/directory.h"

namespace command {

std::string LocateProgram(const std::string& word, const char* path_list) {
    // A word with "/" names its directory; any other is found by the rule
    // the menu and the converter use too.
    if (word.find('/') != std::string::npos) {
        std::string dir = tools::DirectoryOf(word), base = tools::BaseOf(word);
        if (base.empty()) return {};
        return posixfiles::LocateInDirectory(dir, base);
    }
    return posixfiles::LocateProgram(word, path_list != nullptr ? path_list : "");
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
