// GetEnvironment on POSIX: the process environment. COMSPEC, when unset,
// names the command interpreter built and installed beside the programs, as
// DOS always sets COMSPEC at boot.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

extern char** environ;

namespace {

void AssignString(PathText& text, const std::string& value) {
    Assign(text, TextRef(reinterpret_cast<const uint8_t*>(value.data()),
                         static_cast<uint16_t>(value.size() < PathCapacity ? value.size() : PathCapacity)));
}

std::string ProgramDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The value of the variable whose name equals the given one in upper case.
const char* FindVariable(const std::string& name) {
    if (const char* exact = std::getenv(name.c_str())) return exact;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        if (!eq || static_cast<size_t>(eq - *entry) != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>((*entry)[i])) == name[i];
        if (same) return eq + 1;
    }
    return nullptr;
}

}  // namespace

void GetEnvironment(TextRef name, PathText& value) {
    std::string upper;
    for (uint16_t i = 0; i < name.Length; ++i)
        upper += static_cast<char>(std::toupper(name.Chars[i]));
    value.Length = 0;
    if (const char* found = FindVariable(upper)) {
        AssignString(value, found);
        return;
    }
    if (upper == "COMSPEC") AssignString(value, ProgramDirectory() + "/COMMAND.COM");
}
