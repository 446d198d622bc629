#include <unistd.h>

#include <cstdio>

#include "platform/posix_files/dos_names.h"
#include "tools/command/command.h"
#include "tools/common/directory.h"

namespace command {

namespace {

// A wildcard sees only valid DOS names, as a DOS directory search does; a
// plain parameter names its file whatever the characters in it.
bool Matches(const std::string& param, const std::string& name) {
    if (dosnames::SameName(param, name)) return true;
    return dosnames::IsDosName(name) && dosnames::MatchesPattern(param, name);
}

}  // namespace

int DeleteFiles(const std::vector<std::string>& params) {
    if (params.empty()) {
        std::fprintf(stderr, "Required parameter missing\n");
        return 1;
    }
    int status = 0;
    for (const std::string& param : params) {
        bool found = false;
        for (const std::string& name : tools::ListDirectory()) {
            if (!Matches(param, name) || !tools::IsRegularFile(name, true)) continue;
            found = true;
            if (unlink(name.c_str()) != 0) {
                std::fprintf(stderr, "Access denied - %s\n", name.c_str());
                status = 1;
            }
        }
        if (!found) {
            std::fprintf(stderr, "File not found\n");
            status = 1;
        }
    }
    return status;
}

}  // namespace command
