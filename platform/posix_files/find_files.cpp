// DOS Find First / Find Next over a Linux directory: only regular files
// with valid DOS 8.3 names that match the wildcard regardless of case; the
// name as stored on disk (in code page 437) and the modification time as a
// packed DOS stamp.
//
// A name without wildcards is looked up by name: as given, then in upper
// and in lower case; the directory is read only when none of them is a
// regular file. A pattern with wildcards is matched against a listing of
// the whole directory, read once and kept for the next search while it
// cannot be stale (find_files.h). A search goes on over its own listing,
// so it can stay open while files come and go: a file removed since is
// left out when its turn comes.
#include "platform/posix_files/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "platform/platform.h"

namespace {

constexpr int16_t PathNotFound = 3;

// The names of one directory that a search may show: regular files (or
// links and entries of unknown type) whose names read as DOS names. Each
// entry is its code page 437 name, then the name on disk when that differs,
// each after its length byte (0 for a disk name equal to the first).
struct Listing {
    std::string Directory;  // as the disk spells it
    std::string Entries;
    struct stat Stamp {};   // the directory's, just before it was read
    struct timespec ReadAt {};   // the real-time clock then (coarse)
    struct timespec TakenAt {};  // the monotonic clock then
};

std::shared_ptr<const Listing> kept;
void (*readProgress)() = nullptr;

// How long a kept listing serves, and how long before a read the directory
// must have last changed for its stamp to prove a later change: file
// systems keep directory times to 2 seconds at worst (FAT).
constexpr time_t KeepSeconds = 2;
constexpr time_t StampSlackSeconds = 2;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StillValid(const Listing& listing, const std::string& directory) {
    if (listing.Directory != directory) return false;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (now.tv_sec - listing.TakenAt.tv_sec >= KeepSeconds) return false;
    // Changed no later than a while before the read: any change since
    // would have given the directory a later time.
    const struct stat& was = listing.Stamp;
    if (was.st_mtim.tv_sec >= listing.ReadAt.tv_sec - StampSlackSeconds) return false;
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) return false;
    return st.st_dev == was.st_dev && st.st_ino == was.st_ino && SameTime(st.st_mtim, was.st_mtim) &&
           SameTime(st.st_ctim, was.st_ctim);
}

void Append(std::string& entries, std::string_view cp437, std::string_view disk) {
    entries += static_cast<char>(cp437.size());
    entries += cp437;
    if (disk == cp437) {
        entries += '\0';
    } else {
        entries += static_cast<char>(disk.size());
        entries += disk;
    }
}

// The whole directory read now, or null when it cannot be opened.
std::shared_ptr<const Listing> ReadListing(const std::string& directory) {
    auto listing = std::make_shared<Listing>();
    listing->Directory = directory;
    clock_gettime(CLOCK_REALTIME_COARSE, &listing->ReadAt);
    clock_gettime(CLOCK_MONOTONIC_COARSE, &listing->TakenAt);
    DIR* dir = opendir(directory.c_str());
    if (!dir) return nullptr;
    fstat(dirfd(dir), &listing->Stamp);
    std::string cp437;
    unsigned count = 0;
    if (readProgress) readProgress();
    listing->Entries.reserve(64 * 1024);
    while (struct dirent* entry = readdir(dir)) {
        if (readProgress && (++count & 1023) == 0) readProgress();
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
        std::string_view name(entry->d_name);
        if (name.size() > 36) continue;
        // Most names are ASCII and stored as they are.
        bool ascii = true;
        for (char c : name) ascii &= static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            if (dosnames::IsDosText(name)) Append(listing->Entries, name, name);
            continue;
        }
        if (dosnames::DecodeName(name, cp437) && dosnames::IsDosText(cp437)) Append(listing->Entries, cp437, name);
    }
    closedir(dir);
    return listing;
}

struct Search {
    bool Open = false;
    std::string Directory;  // as the disk spells it
    dosnames::CompiledPattern Pattern{};
    std::shared_ptr<const Listing> Names;  // a search with wildcards
    size_t Position = 0;
    std::vector<std::string> Candidates;  // a name without wildcards: disk names to try
    uint32_t Serial = 0;
    uint32_t Generation = 0;
};

// A few searches may be open at once; a record abandoned before its end is
// closed when its slot is needed again, checks of one name first, then the
// least recently used, so that a long search (one conversion after another)
// outlives the short checks made meanwhile.
constexpr int SearchSlots = 16;
Search searches[SearchSlots];
uint32_t serial = 0;

void Close(Search& search) {
    search.Names.reset();
    search.Candidates.clear();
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

std::string PathOf(const std::string& directory, std::string_view disk) {
    if (directory == ".") return std::string(disk);
    std::string path = directory;
    if (path.back() != '/') path += '/';
    return path.append(disk);
}

bool RegularFile(const std::string& directory, std::string_view disk, time_t& modified) {
    struct stat st {};
    if (stat(PathOf(directory, disk).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    modified = st.st_mtime;
    return true;
}

// The next match of the listing that is still a regular file.
bool NextListed(Search& search, std::string& cp437, time_t& modified) {
    const std::string& entries = search.Names->Entries;
    unsigned count = 0;
    while (search.Position < entries.size()) {
        // Matches that are links or of unknown type are each looked up: a
        // long run of them is a long search too.
        if (readProgress && (++count & 1023) == 0) readProgress();
        size_t at = search.Position;
        size_t nameLength = static_cast<unsigned char>(entries[at]);
        std::string_view name(entries.data() + at + 1, nameLength);
        size_t diskLength = static_cast<unsigned char>(entries[at + 1 + nameLength]);
        std::string_view disk = diskLength == 0 ? name : std::string_view(entries.data() + at + 2 + nameLength, diskLength);
        search.Position = at + 2 + nameLength + diskLength;
        if (dosnames::Matches(search.Pattern, name) && RegularFile(search.Directory, disk, modified)) {
            cp437.assign(name);
            return true;
        }
    }
    return false;
}

bool NextCandidate(Search& search, std::string& cp437, time_t& modified) {
    while (!search.Candidates.empty()) {
        std::string disk = std::move(search.Candidates.front());
        search.Candidates.erase(search.Candidates.begin());
        if (RegularFile(search.Directory, disk, modified) && dosnames::DecodeName(disk, cp437)) return true;
    }
    return false;
}

int16_t Next(Search& search, SearchRecord& record) {
    std::string name;
    time_t modified = 0;
    bool found = search.Names ? NextListed(search, name, modified) : NextCandidate(search, name, modified);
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

void ForgetDirectoryListing() { kept.reset(); }

void SetDirectoryReadProgress(void (*progress)()) { readProgress = progress; }

int16_t FindFirstFile(TextRef pattern, uint8_t /*attributes*/, SearchRecord& record) {
    record.Name.Length = 0;
    record.Time = 0;
    record.Handle = -1;
    std::string text(reinterpret_cast<const char*>(pattern.Chars), pattern.Length);
    size_t slash = text.rfind('/');
    std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : dosnames::EncodeName(text.substr(0, slash)));
    std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);

    // A slot that is free, or holds the search of a name without wildcards
    // (a check, dropped after its first hit), else the least recently used.
    int slot = 0;
    for (int i = 0; i < SearchSlots; ++i) {
        if (!searches[i].Open || !searches[i].Names) {
            slot = i;
            break;
        }
        if (searches[i].Serial < searches[slot].Serial) slot = i;
    }
    Search& search = searches[slot];
    Close(search);
    search.Directory = directory;
    search.Pattern = dosnames::CompilePattern(wildcard);
    search.Serial = ++serial;
    search.Open = true;
    record.Handle = static_cast<int32_t>(((search.Generation & 0x7FFFFF) << 8) | static_cast<uint32_t>(slot));

    // A name without wildcards costs no directory read when it exists in
    // one of its usual forms.
    bool exact = wildcard.find_first_of("*?") == std::string::npos;
    if (exact && dosnames::IsDosText(wildcard)) {
        search.Candidates = dosnames::CaseForms(dosnames::EncodeName(wildcard));
        time_t modified;
        for (const std::string& form : search.Candidates)
            if (RegularFile(directory, form, modified)) return Next(search, record);
        search.Candidates.clear();
    }
    if (!kept || !StillValid(*kept, directory)) {
        kept = ReadListing(directory);
        if (!kept) {
            Close(search);
            record.Handle = -1;
            return PathNotFound;
        }
    }
    search.Names = kept;
    search.Position = 0;
    return Next(search, record);
}

int16_t FindNextFile(SearchRecord& record) {
    Search* search = Lookup(record.Handle);
    if (!search) return NoMoreFiles;
    search->Serial = ++serial;
    return Next(*search, record);
}
