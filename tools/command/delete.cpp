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

// The names a parameter gives: a plain name as given and in upper and lower
// case, each looked up directly; the directory is read (once for all
// parameters) for a wildcard, or when none of those is there.
std::vector<std::string> Named(const std::string& param, tools::DirectoryNames& here) {
    std::vector<std::string> found;
    if (!tools::HasWildcards(param)) {
        for (const std::string& form : dosnames::CaseForms(param))
            if (tools::IsRegularFile(form, true)) found.push_back(form);
        if (!found.empty()) return found;
    }
    for (const std::string& name : here.All())
        if (Matches(param, name) && tools::IsRegularFile(name, true)) found.push_back(name);
    return found;
}

}  // namespace

int DeleteFiles(const std::vector<std::string>& params) {
    if (params.empty()) {
        std::fprintf(stderr, "Required parameter missing\n");
        return 1;
    }
    int status = 0;
    tools::DirectoryNames here;
    for (const std::string& param : params) {
        bool found = false;
        for (const std::string& name : Named(param, here)) {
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
