// DOS Find First / Find Next over a Linux directory: only regular files
// with valid DOS 8.3 names that match the wildcard regardless of case; the
// name as stored on disk (in code page 437) and the modification time as a
// packed DOS stamp.
//
// A name without wildcards is looked up by name: as given, then in upper
// and in lower case; the directory is read only when none of them is a
// regular file. A pattern with wildcards is matched as the directory is
// read, entry by entry, so that a search holds one entry at a time however
// large the directory. The same read makes a listing of the names for the
// next searches, kept while it cannot be stale (find_files.h), within a
// fixed size: the names of each extension while they fit, the extensions
// with the most names left out, so that in a directory of 100,000 other
// files the archives and course files are still kept. A later search is
// served from the listing when it holds every name the pattern can match.
// On a file system of this machine the kernel tells the listing which
// names changed since the read (inotify), and those alone are looked up
// again: the list after a play cycle reads no directory.
// A search that reads goes on with its read, so it can stay open while
// files come and go: a file removed since is left out when its turn comes.
// The same read counts the files whose names no search shows
// (CountUnseenFiles).
#include "platform/posix_files/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "platform/platform.h"

namespace {

// The names of one directory that a search may show: regular files (or
// links and entries of unknown type) whose names read as DOS names. Each
// entry is the number of its kind (below), its code page 437 name, then
// the name on disk when that differs, each after its length byte (0 for a
// disk name equal to the first). Beside them, how many regular files a
// search never shows, by the extension of their names (in upper case, as
// the disk spells it).
//
// The entries take at most KeptBytes. Names are kept by kind, their
// extension: when they would take more, every name of the kind that takes
// the most is left out, and so on until the rest fit; a kind left out keeps
// none of its names, so that the listing answers for every kind it keeps
// (all its names, or none when there are none). At most MostKinds kinds are
// told apart, and the counts of at most MostUnseenKinds extensions kept.
constexpr size_t KeptBytes = 64 * 1024;
constexpr size_t MostKinds = 64;
constexpr size_t MostUnseenKinds = 64;

// What the kernel tells of a directory's names since a read began: every
// entry created, removed or renamed there, and the directory's own end or
// move; from the first time a search of a later session (below) asks for
// a listed file's time, also every file written or given other times
// there (a watch of those marks each of the directory's entries the kernel
// holds, some 9 ms among 100,000 files, which the start need not wait
// for). Closed with the last listing that uses it.
struct ChangeWatch {
    int Fd;
    int Directory = -1;  // the watch of the directory on Fd
    int8_t Times = -1;   // files' changes told: 1 yes, 0 not to be had, -1 not asked yet
    explicit ChangeWatch(int fd) : Fd(fd) {}
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;
    ~ChangeWatch() { close(Fd); }
};

struct Kind {
    uint32_t Extension;  // up to three characters packed, letters in upper case; 0 for none
    uint32_t Bytes;      // the entries of its names
    bool LeftOut;
};

struct Listing {
    std::string Directory;  // as the disk spells it
    std::string Entries;
    std::vector<Kind> Kinds;
    bool KindsFull = false;  // names of further kinds were seen and left out
    std::map<std::string, uint32_t> Unseen;
    bool UnseenFull = false;     // counts of further extensions were not kept
    bool UnseenStale = false;    // a name no search shows changed since the read: the counts may not hold
    struct stat Stamp {};        // the directory's, just before it was read
    struct timespec ReadAt {};   // the real-time clock then (coarse, as file times are)
    struct timespec TakenAt {};  // the monotonic clock then
    bool LocalTimes = false;     // the file system keeps times by this machine's clock
    uint32_t Session = 0;        // the session it was read in (below)
    bool Utf8 = false;           // the names were decoded from UTF-8
    std::shared_ptr<ChangeWatch> Watch;  // the changes since the read began, where the kernel tells them
    // Under a watch, the modification times of the listed files that a
    // search has looked up, by name on disk: files of one name only (a
    // link's target, or a file's other name, is changed without a word to
    // this directory's watch), each forgotten when the watch tells of a
    // change to it.
    mutable std::map<std::string, time_t, std::less<>> Times;
};

std::shared_ptr<const Listing> kept;
void (*readProgress)() = nullptr;
bool useWatches = true;

// A child program or a key ends a session: where the directory's stamp
// cannot prove that nothing changed, a listing serves only the searches of
// its own session, and for 2 seconds at most.
uint32_t session = 0;
constexpr time_t KeepSeconds = 2;

// File systems whose times come from this machine's clock: the stamp of a
// directory read after the clock has moved on from its last change proves
// any later change. Network and user-space file systems keep the times of
// another clock and are not among them.
bool KeepsLocalTimes(int dirFd) {
    struct statfs fs {};
    if (fstatfs(dirFd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // f2fs
        case 0x794C7630:  // overlayfs
        case 0x2FC12FC1:  // zfs
        case 0x4D44:      // FAT
        case 0x2011BAB0:  // exFAT
        case 0x7366746E:  // ntfs3
            return true;
        default:
            return false;
    }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file time older than the moment by more than the time's granularity:
// whole seconds (a file system of coarse times, FAT's are 2 seconds) or
// the clock's tick, which `moment` is counted in.
bool OlderThan(const struct timespec& time, const struct timespec& moment) {
    if (time.tv_nsec == 0) return time.tv_sec + 2 < moment.tv_sec;
    return time.tv_sec < moment.tv_sec || (time.tv_sec == moment.tv_sec && time.tv_nsec < moment.tv_nsec);
}

// The listing was read from the directory that path names now, with names
// decoded under this character set.
bool SameDirectory(const Listing& listing, const std::string& directory, struct stat& st) {
    if (listing.Directory != directory || listing.Utf8 != dosnames::NamesAreUtf8()) return false;
    return stat(directory.c_str(), &st) == 0 && st.st_dev == listing.Stamp.st_dev && st.st_ino == listing.Stamp.st_ino;
}

// An unwatched listing: the directory's times prove it unchanged.
bool StillValid(const Listing& listing, const std::string& directory) {
    // Names decoded under another character set are not this one's.
    if (listing.Directory != directory || listing.Utf8 != dosnames::NamesAreUtf8()) return false;
    if (!listing.LocalTimes) {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        if (listing.Session != session || now.tv_sec - listing.TakenAt.tv_sec >= KeepSeconds) return false;
    }
    // Its entries changed before the read, on an earlier tick of the clock:
    // any change since would have given the directory a later time.
    const struct stat& was = listing.Stamp;
    if (!OlderThan(was.st_mtim, listing.ReadAt)) return false;
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) return false;
    return st.st_dev == was.st_dev && st.st_ino == was.st_ino && SameTime(st.st_mtim, was.st_mtim) &&
           SameTime(st.st_ctim, was.st_ctim);
}

// The kind of a code page 437 name: its extension, letters in upper case,
// as a pattern's field compares it.
uint32_t KindOf(std::string_view cp437) {
    size_t dot = cp437.find('.');
    uint32_t key = 0;
    if (dot == std::string_view::npos) return key;
    for (size_t i = dot + 1, shift = 0; i < cp437.size() && shift < 24; ++i, shift += 8)
        key |= static_cast<uint32_t>(namerules::UpperAscii(static_cast<uint8_t>(cp437[i]))) << shift;
    return key;
}

const Kind* FindKind(const Listing& listing, uint32_t extension) {
    for (const Kind& kind : listing.Kinds)
        if (kind.Extension == extension) return &kind;
    return nullptr;
}

// The listing holds every name of that kind there is.
bool HoldsKind(const Listing& listing, uint32_t extension) {
    const Kind* kind = FindKind(listing, extension);
    return kind ? !kind->LeftOut : !listing.KindsFull;
}

// The listing holds every name the pattern can match: all names of the
// extension its third field spells, or, for a field with wildcards, every
// name of the directory.
bool Serves(const Listing& listing, const dosnames::CompiledPattern& pattern) {
    const uint8_t* field = pattern.Fields + 8;
    if (field[0] == '?' || field[1] == '?' || field[2] == '?') {
        if (listing.KindsFull) return false;
        for (const Kind& kind : listing.Kinds)
            if (kind.LeftOut) return false;
        return true;
    }
    uint32_t key = 0;
    for (int i = 0; i < 3 && field[i] != ' '; ++i) key |= static_cast<uint32_t>(field[i]) << (8 * i);
    return HoldsKind(listing, key);
}

// The entry at `at`: its kind, its code page 437 name and its name on
// disk; answers where the next entry starts.
size_t EntryAt(const std::string& entries, size_t at, std::string_view& name, std::string_view& disk,
               uint8_t* kind = nullptr) {
    if (kind) *kind = static_cast<uint8_t>(entries[at]);
    ++at;
    size_t nameLength = static_cast<unsigned char>(entries[at]);
    name = std::string_view(entries.data() + at + 1, nameLength);
    size_t diskLength = static_cast<unsigned char>(entries[at + 1 + nameLength]);
    disk = diskLength == 0 ? name : std::string_view(entries.data() + at + 2 + nameLength, diskLength);
    return at + 2 + nameLength + diskLength;
}

// Every name of the kind that takes the most room goes.
void LeaveOutLargestKind(Listing& listing) {
    size_t largest = 0;
    for (size_t i = 1; i < listing.Kinds.size(); ++i)
        if (listing.Kinds[i].Bytes > listing.Kinds[largest].Bytes) largest = i;
    if (listing.Kinds.empty() || listing.Kinds[largest].Bytes == 0) {  // nothing left to leave out
        listing.Entries.clear();
        return;
    }
    listing.Kinds[largest].LeftOut = true;
    listing.Kinds[largest].Bytes = 0;
    std::string& entries = listing.Entries;
    size_t to = 0;
    std::string_view name, disk;
    for (size_t at = 0; at < entries.size();) {
        uint8_t kind = 0;
        size_t next = EntryAt(entries, at, name, disk, &kind);
        if (kind != largest) {
            if (to != at) std::memmove(&entries[to], &entries[at], next - at);
            to += next - at;
        }
        at = next;
    }
    entries.resize(to);
}

void Add(Listing& listing, std::string_view cp437, std::string_view disk) {
    uint32_t extension = KindOf(cp437);
    size_t index = 0;
    while (index < listing.Kinds.size() && listing.Kinds[index].Extension != extension) ++index;
    if (index == listing.Kinds.size()) {
        if (index == MostKinds) {
            listing.KindsFull = true;
            return;
        }
        listing.Kinds.push_back(Kind{extension, 0, false});
    }
    Kind& kind = listing.Kinds[index];
    if (kind.LeftOut) return;
    std::string& entries = listing.Entries;
    size_t before = entries.size();
    entries += static_cast<char>(index);
    entries += static_cast<char>(cp437.size());
    entries += cp437;
    if (disk == cp437) {
        entries += '\0';
    } else {
        entries += static_cast<char>(disk.size());
        entries += disk;
    }
    kind.Bytes += static_cast<uint32_t>(entries.size() - before);
    while (entries.size() > KeptBytes) LeaveOutLargestKind(listing);
}

std::string PathOf(const std::string& directory, std::string_view disk) {
    if (directory == ".") return std::string(disk);
    std::string path = directory;
    if (path.back() != '/') path += '/';
    return path.append(disk);
}

// The name as a search shows it, in code page 437: false when it reads as
// no DOS name.
bool DosNameOf(std::string_view name, std::string& cp437) {
    if (name.size() > 36) return false;
    // Most names are ASCII and stored as they are.
    bool ascii = true;
    for (char c : name) ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        if (!dosnames::IsDosText(name)) return false;
        cp437.assign(name);
        return true;
    }
    return dosnames::DecodeName(name, cp437) && dosnames::IsDosText(cp437);
}

// A name NoteUnseen may count: not hidden, with an extension.
bool MayBeCounted(std::string_view name) {
    size_t dot = name.rfind('.');
    return !name.empty() && name[0] != '.' && dot != std::string_view::npos && dot + 1 != name.size();
}

// A name that is no DOS name: a regular file is counted under its
// extension. Hidden files (a name that begins with a dot) and names
// without an extension are not.
void NoteUnseen(Listing& listing, std::string_view name, unsigned char type) {
    if (!MayBeCounted(name)) return;
    size_t dot = name.rfind('.');
    if (type != DT_REG) {
        struct stat st {};
        if (stat(PathOf(listing.Directory, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    }
    std::string extension;
    for (char c : name.substr(dot + 1)) extension += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    auto counted = listing.Unseen.find(extension);
    if (counted != listing.Unseen.end()) {
        ++counted->second;
    } else if (listing.Unseen.size() < MostUnseenKinds) {
        listing.Unseen.emplace(extension, 1);
    } else {
        listing.UnseenFull = true;
    }
}

long long previousReadNs = 0;  // how long the last read of a listing kept took

// A directory this large on disk (some 35,000 names on ext4) takes many
// ticks of the clock to read: the size tells so before any read was timed,
// as when a program starts in a directory it has just changed (its lock).
constexpr off_t LargeDirectoryBytes = 1024 * 1024;

long long TickNs() {
    struct timespec tick {};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    return tick.tv_sec * 1000000000LL + tick.tv_nsec;
}

// A file time that the coarse clock has not yet passed, though it is not
// in the future: a change just now, which the coarse clock passes within
// a tick or two (it may lag the precise clock by more than one tick).
bool ChangedJustNow(const struct timespec& time, const struct timespec& coarseNow) {
    if (time.tv_nsec == 0 || OlderThan(time, coarseNow)) return false;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return time.tv_sec < now.tv_sec || (time.tv_sec == now.tv_sec && time.tv_nsec <= now.tv_nsec);
}

// Waits (20 ms at most) until the coarse clock has passed the time.
void WaitUntilPast(const struct timespec& time) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const struct timespec pause {0, 200000};
    for (int i = 0; i < 100 && !OlderThan(time, now); ++i) {
        nanosleep(&pause, nullptr);
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

// A read of a directory, entry by entry. A read that is to be kept makes
// the directory's listing as it goes, which serves later searches once the
// read has reached the directory's end.
struct DirectoryRead {
    DIR* Dir = nullptr;
    std::string Directory;             // as the disk spells it
    std::shared_ptr<Listing> Making;   // the listing this read makes, when it is kept
    std::shared_ptr<const Listing> Made;  // that listing once the read is done
    unsigned Count = 0;                // entries read, for the progress calls
    long long Ns = 0;                  // time spent reading so far
    std::string Cp437, Disk;           // the entry in hand: its names in code page 437 and on disk

    DirectoryRead() = default;
    DirectoryRead(const DirectoryRead&) = delete;
    DirectoryRead& operator=(const DirectoryRead&) = delete;
    ~DirectoryRead();
};

// The read that makes a listing now; an older read that is still making
// one (a search left open) makes none from now on, so that one listing at
// most is being made.
DirectoryRead* makingRead = nullptr;

DirectoryRead::~DirectoryRead() {
    if (Dir) closedir(Dir);
    if (makingRead == this) makingRead = nullptr;
}

long long NowNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The changes to come among the directory's names, told by the kernel
// through the descriptor answered, `wd` the directory's watch on it; -1
// where it cannot tell them (no inotify, or none left to this user).
int WatchChanges(const std::string& directory, int& wd) {
    if (!useWatches) return -1;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    const uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    wd = inotify_add_watch(fd, directory.c_str(), changes | IN_ONLYDIR);
    if (wd < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Opens the directory for a read (false when it cannot be opened); `keep`
// when the listing it makes is to serve later searches.
bool StartRead(DirectoryRead& read, const std::string& directory, bool keep) {
    read.Directory = directory;
    // Watched before it is read: a change while it is read is told too.
    int wd = -1;
    int watch = keep ? WatchChanges(directory, wd) : -1;
    read.Dir = opendir(directory.c_str());
    if (!read.Dir) {
        if (watch >= 0) close(watch);
        return false;
    }
    if (keep) {
        auto listing = std::make_shared<Listing>();
        listing->Directory = directory;
        listing->Session = session;
        listing->Utf8 = dosnames::NamesAreUtf8();
        listing->LocalTimes = KeepsLocalTimes(dirfd(read.Dir));
        // Another machine's changes (a network file system) are not told.
        if (watch >= 0 && listing->LocalTimes) {
            listing->Watch = std::make_shared<ChangeWatch>(watch);
            listing->Watch->Directory = wd;
        }
        else if (watch >= 0) close(watch);
        fstat(dirfd(read.Dir), &listing->Stamp);
        clock_gettime(CLOCK_REALTIME_COARSE, &listing->ReadAt);
        clock_gettime(CLOCK_MONOTONIC_COARSE, &listing->TakenAt);
        // Unwatched, a directory changed on this very tick of the clock
        // gives a listing that cannot be kept. A large one (a read of many
        // ticks, as the last read kept took, or before any, as its size on
        // disk promises) is worth the wait until the clock has passed the
        // change.
        const bool large =
            previousReadNs > 0 ? previousReadNs > 2 * TickNs() : listing->Stamp.st_size >= LargeDirectoryBytes;
        if (!listing->Watch && listing->LocalTimes && large &&
            ChangedJustNow(listing->Stamp.st_mtim, listing->ReadAt)) {
            WaitUntilPast(listing->Stamp.st_mtim);
            fstat(dirfd(read.Dir), &listing->Stamp);
            clock_gettime(CLOCK_REALTIME_COARSE, &listing->ReadAt);
        }
        listing->Entries.reserve(KeptBytes + 64);
        read.Making = std::move(listing);
        if (makingRead && makingRead->Making) makingRead->Making.reset();
        makingRead = &read;
    }
    if (readProgress) readProgress();
    return true;
}

// Reads on until `wanted` takes an entry that reads as a DOS name (true:
// its names are in hand) or the directory ends (false: the read is done,
// and the listing it made is kept).
template <typename Wanted>
bool ReadOn(DirectoryRead& read, Wanted wanted) {
    if (!read.Dir) return false;
    long long started = NowNs();
    while (struct dirent* entry = readdir(read.Dir)) {
        if (readProgress && (++read.Count & 1023) == 0) readProgress();
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
        std::string_view name(entry->d_name);
        if (!DosNameOf(name, read.Cp437)) {
            if (read.Making) NoteUnseen(*read.Making, name, entry->d_type);
            continue;
        }
        read.Disk.assign(name);
        if (read.Making) Add(*read.Making, read.Cp437, read.Disk);
        if (wanted(std::string_view(read.Cp437), std::string_view(read.Disk))) {
            read.Ns += NowNs() - started;
            return true;
        }
    }
    closedir(read.Dir);
    read.Dir = nullptr;
    read.Ns += NowNs() - started;
    if (makingRead == &read) makingRead = nullptr;
    if (read.Making) {
        // A folder of PATH looked through once says nothing of how long the
        // directory the searches serve takes to read.
        previousReadNs = read.Ns;
        read.Made = kept = std::move(read.Making);
    }
    return false;
}

// The whole directory read now (and kept when `keep`); its listing, or
// null when it cannot be opened or is not kept.
std::shared_ptr<const Listing> ReadAll(const std::string& directory, bool keep) {
    DirectoryRead read;
    if (!StartRead(read, directory, keep)) return nullptr;
    while (ReadOn(read, [](std::string_view, std::string_view) { return false; })) {
    }
    return read.Made;
}

struct Search {
    bool Open = false;
    std::string Directory;  // as the disk spells it
    dosnames::CompiledPattern Pattern{};
    std::shared_ptr<const Listing> Names;    // a search with wildcards served from a listing
    std::unique_ptr<DirectoryRead> Reading;  // one that reads the directory as it goes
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
    search.Reading.reset();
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

bool RegularFile(const std::string& directory, std::string_view disk, time_t& modified) {
    struct stat st {};
    if (stat(PathOf(directory, disk).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    modified = st.st_mtime;
    return true;
}

// The watch tells of files written or given other times from now on,
// when the directory it watches is still the one at that path.
bool WatchTimes(ChangeWatch& watch, const std::string& directory) {
    if (watch.Times < 0) {
        int wd = inotify_add_watch(watch.Fd, directory.c_str(), IN_MODIFY | IN_ATTRIB | IN_MASK_ADD | IN_ONLYDIR);
        watch.Times = wd == watch.Directory ? 1 : 0;
        if (wd >= 0 && wd != watch.Directory) inotify_rm_watch(watch.Fd, wd);
    }
    return watch.Times == 1;
}

// The time of a listed file under a watch: a file of one name is looked
// up once and then known until the watch tells of a change to it. The
// searches of the read's own session (a start's) look each file up.
bool ListedRegularFile(const Listing& listing, std::string_view disk, time_t& modified) {
    if (!listing.Watch || (listing.Watch->Times < 0 && listing.Session == session) ||
        !WatchTimes(*listing.Watch, listing.Directory))
        return RegularFile(listing.Directory, disk, modified);
    if (auto known = listing.Times.find(disk); known != listing.Times.end()) {
        modified = known->second;
        return true;
    }
    struct stat st {};
    const std::string path = PathOf(listing.Directory, disk);
    if (lstat(path.c_str(), &st) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    modified = st.st_mtime;
    if (!link && st.st_nlink == 1) listing.Times.emplace(disk, modified);
    return true;
}

// The names the watch has told of since it was last asked, each once:
// those created, removed or renamed in `touched`, those written or given
// other times in `changed`; false when it can no longer tell (its queue
// ran over, the directory went or moved).
bool TakeChanges(const ChangeWatch& watch, std::vector<std::string>& touched, std::vector<std::string>& changed) {
    alignas(struct inotify_event) static char events[16 * 1024];
    for (;;) {
        ssize_t got = read(watch.Fd, events, sizeof events);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (errno != EAGAIN) return false;
            break;
        }
        if (got == 0) return false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return false;
            if (event->len > 0) (event->mask & (IN_MODIFY | IN_ATTRIB) ? changed : touched).emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    return true;
}

// The entry of the name on disk goes from the listing, if it is there.
void RemoveName(Listing& listing, std::string_view name) {
    std::string& entries = listing.Entries;
    std::string_view cp437, disk;
    for (size_t at = 0; at < entries.size();) {
        uint8_t kind = 0;
        size_t next = EntryAt(entries, at, cp437, disk, &kind);
        if (disk == name) {
            listing.Kinds[kind].Bytes -= static_cast<uint32_t>(next - at);
            entries.erase(at, next - at);
            return;
        }
        at = next;
    }
}

// The listing with each touched name looked up again, as a read of the
// directory would find it now.
std::shared_ptr<const Listing> Updated(const Listing& listing, const std::vector<std::string>& touched) {
    auto now = std::make_shared<Listing>(listing);
    std::string cp437;
    for (const std::string& name : touched) {
        RemoveName(*now, name);
        now->Times.erase(name);
        if (!DosNameOf(name, cp437)) {
            if (MayBeCounted(name)) now->UnseenStale = true;
            continue;
        }
        // What a read takes: regular files and links (a search looks at
        // what a link names when it serves it).
        struct stat st {};
        if (lstat(PathOf(listing.Directory, name).c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            Add(*now, cp437, name);
    }
    return now;
}

// The kept listing while it is valid for the directory, brought up to
// date with the changes its watch told of; else null.
std::shared_ptr<const Listing> KeptListing(const std::string& directory) {
    if (!kept) return nullptr;
    if (!kept->Watch) return StillValid(*kept, directory) ? kept : nullptr;
    struct stat st {};
    if (!SameDirectory(*kept, directory, st)) return nullptr;
    std::vector<std::string> touched, changed;
    if (!TakeChanges(*kept->Watch, touched, changed)) {
        kept.reset();
        return nullptr;
    }
    for (const std::string& name : changed) kept->Times.erase(name);
    if (!touched.empty()) kept = Updated(*kept, touched);
    return kept;
}

// The next match of the listing that is still a regular file.
bool NextListed(Search& search, std::string& cp437, time_t& modified) {
    const std::string& entries = search.Names->Entries;
    unsigned count = 0;
    while (search.Position < entries.size()) {
        // Matches that are links or of unknown type are each looked up: a
        // long run of them is a long search too.
        if (readProgress && (++count & 1023) == 0) readProgress();
        std::string_view name, disk;
        search.Position = EntryAt(entries, search.Position, name, disk);
        if (dosnames::Matches(search.Pattern, name) && ListedRegularFile(*search.Names, disk, modified)) {
            cp437.assign(name);
            return true;
        }
    }
    return false;
}

// The next match of the directory read on that is still a regular file.
bool NextRead(Search& search, std::string& cp437, time_t& modified) {
    DirectoryRead& read = *search.Reading;
    const dosnames::CompiledPattern& pattern = search.Pattern;
    while (ReadOn(read, [&](std::string_view name, std::string_view) { return dosnames::Matches(pattern, name); })) {
        if (RegularFile(search.Directory, read.Disk, modified)) {
            cp437 = read.Cp437;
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
    bool found = search.Names     ? NextListed(search, name, modified)
                 : search.Reading ? NextRead(search, name, modified)
                                  : NextCandidate(search, name, modified);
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

std::vector<std::string> NamesRegardlessOfCase(const std::string& directory, std::string_view name, bool keep) {
    std::vector<std::string> names;
    // Most names differ in length: only those of the same are compared.
    auto same = [&](std::string_view disk) { return disk.size() == name.size() && dosnames::SameName(disk, name); };
    std::string cp437;
    std::shared_ptr<const Listing> listing = KeptListing(directory);
    if (listing && dosnames::DecodeName(name, cp437) && HoldsKind(*listing, KindOf(cp437))) {
        const std::string& entries = listing->Entries;
        std::string_view entry, disk;
        for (size_t at = 0; at < entries.size();) {
            at = EntryAt(entries, at, entry, disk);
            if (same(disk)) names.emplace_back(disk);
        }
    } else {
        // Matched as the directory is read: only the matches stay.
        DirectoryRead read;
        if (!StartRead(read, directory, keep)) return names;
        while (ReadOn(read, [&](std::string_view, std::string_view disk) { return same(disk); }))
            names.push_back(read.Disk);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FindNameRegardlessOfCase(const std::string& directory, std::string_view name) {
    std::vector<std::string> names = NamesRegardlessOfCase(directory, name, true);
    return names.empty() ? std::string() : names.front();
}

void ForgetDirectoryListing() {
    ++session;
    if (kept && !kept->LocalTimes) kept.reset();
}

uint32_t DirectorySession() { return session; }

void UseChangeWatches(bool watch) {
    useWatches = watch;
    kept.reset();
}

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
        if (!searches[i].Open || (!searches[i].Names && !searches[i].Reading)) {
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
    search.Names = KeptListing(directory);
    if (search.Names && !Serves(*search.Names, search.Pattern)) search.Names.reset();
    if (!search.Names) {
        search.Reading = std::make_unique<DirectoryRead>();
        if (!StartRead(*search.Reading, directory, true)) {
            Close(search);
            record.Handle = -1;
            return PathNotFound;
        }
    }
    search.Position = 0;
    return Next(search, record);
}

int16_t FindNextFile(SearchRecord& record) {
    Search* search = Lookup(record.Handle);
    if (!search) return NoMoreFiles;
    search->Serial = ++serial;
    return Next(*search, record);
}

uint16_t CountUnseenFiles(TextRef extension) {
    std::string wanted = dosnames::EncodeName(
        std::string_view(reinterpret_cast<const char*>(extension.Chars), extension.Length));
    if (!wanted.empty() && wanted[0] == '.') wanted.erase(0, 1);
    for (char& c : wanted) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    auto counted = [&](const Listing& listing, uint16_t& count) {
        if (listing.UnseenStale) return false;
        auto found = listing.Unseen.find(wanted);
        if (found != listing.Unseen.end()) count = static_cast<uint16_t>(std::min<uint32_t>(found->second, 0xFFFF));
        else if (!listing.UnseenFull) count = 0;
        else return false;
        return true;
    };
    // From the listing the searches share: the list that follows is served
    // from the same read of the directory.
    uint16_t count = 0;
    std::shared_ptr<const Listing> listing = KeptListing(".");
    if (!listing) listing = ReadAll(".", true);
    if (!listing) return 0;
    if (counted(*listing, count)) return count;
    // More extensions than a listing counts: these counted afresh.
    Listing alone;
    alone.Directory = ".";
    DIR* dir = opendir(".");
    if (!dir) return 0;
    std::string cp437;
    while (struct dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
        bool dos = name.size() <= 36 && dosnames::DecodeName(name, cp437) && dosnames::IsDosText(cp437);
        if (dos) continue;
        size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || name.size() - dot - 1 != wanted.size()) continue;
        std::string extension;
        for (char c : name.substr(dot + 1)) extension += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (extension == wanted) NoteUnseen(alone, name, entry->d_type);
    }
    closedir(dir);
    counted(alone, count);
    return count;
}
