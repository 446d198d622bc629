// Where the stand-in tools lie once installed: a folder of their own (not
// on PATH), found from the running program's own file, so that a tree
// installed under any prefix finds its tools. The build gives the folder
// relative to the programs' one (FWY_INSTALLED_TOOLS, "../lib/fwymenu"
// from bin/). In the build tree that folder does not exist: there the
// tools lie beside the programs.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/posix_files/installed_tools.h"

#ifndef FWY_INSTALLED_TOOLS
#error "FWY_INSTALLED_TOOLS: the installed tools' folder, relative to the programs' folder"
#endif

namespace posixfiles {

namespace {

// The running program's folder, read once: every tool look-up and run asks
// for it, and the program's own file does not move under a running menu.
std::string ReadProgramDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

const std::string& ProgramDirectory() {
    static const std::string directory = ReadProgramDirectory();
    return directory;
}

const std::string& InstalledToolsDirectory() {
    static const std::string folder =
        (std::filesystem::path(ProgramDirectory()) / FWY_INSTALLED_TOOLS).lexically_normal().string();
    return folder;
}

std::string DefaultInterpreter() {
    std::string installed = InstalledToolsDirectory() + "/COMMAND.COM";
    struct stat st {};
    if (stat(installed.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return installed;
    return ProgramDirectory() + "/COMMAND.COM";
}

}  // namespace posixfiles
