// ExpandPath, SplitPath and LocateOnPath on POSIX. The file system is
// case-sensitive, so paths keep their case; names are looked up exactly
// first and then regardless of case, as a DOS program would see them.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "platform/platform.h"

namespace {

std::string ToString(TextRef text) {
    return std::string(reinterpret_cast<const char*>(text.Chars), text.Length);
}

void AssignString(PathText& text, const std::string& value) {
    Assign(text, TextRef(reinterpret_cast<const uint8_t*>(value.data()),
                         static_cast<uint16_t>(value.size() < PathCapacity ? value.size() : PathCapacity)));
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory == ".") return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The name of an executable file in the directory whose name equals the
// given one regardless of case, or empty.
std::string FindRegardlessOfCase(const std::string& directory, const std::string& name) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::string hit;
    while (struct dirent* entry = readdir(dir)) {
        if (dosnames::SameName(entry->d_name, name) && IsExecutableFile(Join(directory, entry->d_name))) {
            hit = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return hit;
}

}  // namespace

void ExpandPath(TextRef name, PathText& full) {
    std::string path = ToString(name);
    if (path.empty() || path[0] != '/') {
        char cwd[PathCapacity];
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // In code page 437, as the program's names are; a directory that
        // code page 437 cannot spell is given as the disk spells it.
        std::string text;
        if (dosnames::DecodeName(base, text)) base = text;
        path = base + "/" + path;
    }
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string step = path.substr(start, slash - start);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& step : steps) result += "/" + step;
    AssignString(full, result.empty() ? "/" : result);
}

void SplitPath(TextRef path, PathText& directory, Text<8>& name, Text<4>& extension) {
    uint16_t rest = 0;
    for (uint16_t i = 0; i < path.Length; ++i)
        if (path.Chars[i] == '/') rest = static_cast<uint16_t>(i + 1);
    Assign(directory, TextRef(path.Chars, rest));
    uint16_t dot = rest;
    while (dot < path.Length && path.Chars[dot] != '.') ++dot;
    Assign(name, TextRef(path.Chars + rest, static_cast<uint16_t>(dot - rest)));
    Assign(extension, TextRef(path.Chars + dot, static_cast<uint16_t>(path.Length - dot)));
}

void LocateOnPath(TextRef name, TextRef pathList, PathText& found) {
    found.Length = 0;
    std::string file = ToString(name);
    if (file.empty()) return;
    std::vector<std::string> places{""};
    std::string list = ToString(pathList);
    size_t start = 0;
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        if (colon > start) places.push_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    // Exact names everywhere first, so that the common case reads no
    // directory; then regardless of case, in the same order.
    for (const std::string& place : places) {
        if (IsExecutableFile(Join(place, file))) {
            AssignString(found, Join(place, file));
            return;
        }
    }
    for (const std::string& place : places) {
        std::string hit = FindRegardlessOfCase(place, file);
        if (!hit.empty()) {
            AssignString(found, Join(place, hit));
            return;
        }
    }
}
