// DOS Find First / Find Next over a Linux directory: only regular files
// with valid DOS 8.3 names that match the wildcard regardless of case; the
// name as stored on disk and the modification time as a packed DOS stamp.
// The directory is read as the search goes, so a search that stops early
// costs only what it read, and it can stay open while files come and go.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "platform/platform.h"

namespace {

constexpr int16_t PathNotFound = 3;

struct Search {
    DIR* Dir = nullptr;
    std::vector<std::string> Names;  // the matches of a name without wildcards
    bool Open = false;
    std::string Directory;
    std::string Pattern;
    uint32_t Serial = 0;
    uint32_t Generation = 0;
};

// A few searches may be open at once; a record abandoned before its end is
// closed when its slot is needed again, the least recently used first, so
// that a long search (one conversion after another) outlives the short
// checks made meanwhile.
constexpr int SearchSlots = 16;
Search searches[SearchSlots];
uint32_t serial = 0;

void Close(Search& search) {
    if (search.Dir) closedir(search.Dir);
    search.Dir = nullptr;
    search.Names.clear();
    search.Open = false;
    search.Generation++;
}

Search* Lookup(int32_t handle) {
    int slot = handle & 0xFF;
    if (handle < 0 || slot >= SearchSlots) return nullptr;
    Search& search = searches[slot];
    if (!search.Open || static_cast<uint32_t>(handle >> 8) != (search.Generation & 0x7FFFFF)) return nullptr;
    return &search;
}

// The next matching regular file with a DOS name from the open directory.
bool ReadMatch(Search& search, std::string& name, time_t& modified) {
    while (struct dirent* entry = readdir(search.Dir)) {
        std::string_view found(entry->d_name);
        if (!dosnames::MatchesPattern(search.Pattern, found) || !dosnames::IsDosName(found)) continue;
        struct stat st {};
        if (fstatat(dirfd(search.Dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        name = entry->d_name;
        modified = st.st_mtime;
        return true;
    }
    return false;
}

int16_t Next(Search& search, SearchRecord& record) {
    std::string name;
    time_t modified = 0;
    bool found = false;
    if (search.Dir) {
        found = ReadMatch(search, name, modified);
    } else {
        struct stat st {};
        while (!found && !search.Names.empty()) {
            name = search.Names.front();
            search.Names.erase(search.Names.begin());
            std::string path = search.Directory == "." ? name : search.Directory + "/" + name;
            found = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            modified = st.st_mtime;
        }
    }
    if (!found) {
        Close(search);
        record.Handle = -1;
        return NoMoreFiles;
    }
    Assign(record.Name, TextRef(reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint16_t>(name.size())));
    record.Time = dosnames::PackTime(modified);
    return 0;
}

}  // namespace

int16_t FindFirstFile(TextRef pattern, uint8_t /*attributes*/, SearchRecord& record) {
    record.Name.Length = 0;
    record.Time = 0;
    record.Handle = -1;
    std::string text(reinterpret_cast<const char*>(pattern.Chars), pattern.Length);
    size_t slash = text.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);

    int slot = 0;
    for (int i = 0; i < SearchSlots; ++i) {
        if (!searches[i].Dir) {
            slot = i;
            break;
        }
        if (searches[i].Serial < searches[slot].Serial) slot = i;
    }
    Search& search = searches[slot];
    Close(search);
    search.Dir = opendir(directory.c_str());
    if (!search.Dir) return PathNotFound;
    search.Open = true;
    search.Directory = directory;
    search.Pattern = wildcard;
    search.Serial = ++serial;
    // A name without wildcards matches few files (one name in different
    // cases at most): collect them now, so that a check whose record is
    // dropped after the first hit holds no directory open.
    if (wildcard.find_first_of("*?") == std::string::npos) {
        std::string name;
        time_t modified;
        while (ReadMatch(search, name, modified))
            search.Names.push_back(name);
        closedir(search.Dir);
        search.Dir = nullptr;
    }
    record.Handle = static_cast<int32_t>(((search.Generation & 0x7FFFFF) << 8) | static_cast<uint32_t>(slot));
    return Next(search, record);
}

int16_t FindNextFile(SearchRecord& record) {
    Search* search = Lookup(record.Handle);
    if (!search) return NoMoreFiles;
    search->Serial = ++serial;
    return Next(*search, record);
}
