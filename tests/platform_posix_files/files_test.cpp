#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/platform.h"
#include "platform/posix_files/dos_names.h"
#include "platform/posix_files/find_files.h"
#include "platform/posix_files/locate.h"
#include "temp_dir.h"

namespace {

std::string Str(const PathText& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Length); }
template <uint16_t C>
std::string Str(const Text<C>& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Length); }

std::set<std::string> FindAll(const char* pattern) {
    std::set<std::string> names;
    SearchRecord record;
    for (int16_t status = FindFirstFile(pattern, ArchiveAttribute, record); status == 0; status = FindNextFile(record))
        names.insert(Str(record.Name));
    return names;
}

}  // namespace

TEST(Files, FindListsRegularFilesWithDosNamesOnly) {
    TempDir dir;
    for (const char* name : {"a.zip", "B.ZIP", "Mixed.Zip", "toolongname.zip", "two.dots.zip", "x.fwy", "c d.zip"})
        TempDir::Write(name);
    std::filesystem::create_directory("DIR.ZIP");
    std::filesystem::create_symlink("a.zip", "LINK.ZIP");
    EXPECT_EQ(FindAll("*.ZIP"), (std::set<std::string>{"a.zip", "B.ZIP", "Mixed.Zip", "LINK.ZIP"}));
    EXPECT_EQ(FindAll("*.FWY"), (std::set<std::string>{"x.fwy"}));
    EXPECT_TRUE(FindAll("*.ARC").empty());
    SearchRecord record;
    EXPECT_EQ(FindFirstFile("*.ARC", ArchiveAttribute, record), NoMoreFiles);
}

TEST(Files, FindGivesThePackedModificationTime) {
    TempDir dir;
    setenv("TZ", "UTC", 1);
    tzset();
    TempDir::Write("COURSE1.ZIP");
    struct utimbuf times {605110030, 605110030};  // 5 March 1989 14:07:10
    utime("COURSE1.ZIP", &times);
    SearchRecord record;
    ASSERT_EQ(FindFirstFile("*.ZIP", ArchiveAttribute, record), 0);
    FileTime time;
    DecodeFileTime(record.Time, time);
    EXPECT_EQ(time.Year, 1989);
    EXPECT_EQ(time.Month, 3);
    EXPECT_EQ(time.Day, 5);
    EXPECT_EQ(time.Hour, 14);
    EXPECT_EQ(time.Minute, 7);
    EXPECT_EQ(time.Second, 10);
    EXPECT_EQ(FindNextFile(record), NoMoreFiles);
}

TEST(Files, ManySearchesOpenAndAbandoned) {
    TempDir dir;
    for (int i = 0; i < 5; ++i) TempDir::Write("F" + std::to_string(i) + ".ZIP");
    for (int round = 0; round < 50; ++round) {
        SearchRecord abandoned;
        ASSERT_EQ(FindFirstFile("*.ZIP", ArchiveAttribute, abandoned), 0);
    }
    EXPECT_EQ(FindAll("*.ZIP").size(), 5u);
}

TEST(Files, ALongSearchOutlivesManyShortOnes) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) TempDir::Write("F" + std::to_string(i) + ".ARC");
    TempDir::Write("PRESENT.FWY");
    std::set<std::string> seen;
    SearchRecord record;
    for (int16_t status = FindFirstFile("*.ARC", ArchiveAttribute, record); status == 0; status = FindNextFile(record)) {
        seen.insert(Str(record.Name));
        for (int check = 0; check < 40; ++check) {  // found, and left open
            SearchRecord probe;
            ASSERT_EQ(FindFirstFile("PRESENT.FWY", ArchiveAttribute, probe), 0);
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Files, SearchStaysOpenWhileFilesComeAndGo) {
    TempDir dir;
    for (const char* name : {"A.ARC", "B.ARC", "C.ARC"}) TempDir::Write(name);
    std::set<std::string> seen;
    SearchRecord record;
    for (int16_t status = FindFirstFile("*.ARC", ArchiveAttribute, record); status == 0; status = FindNextFile(record)) {
        std::string name = Str(record.Name);
        seen.insert(name);
        std::filesystem::remove(name);
        TempDir::Write(name.substr(0, 1) + ".ZIP");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A.ARC", "B.ARC", "C.ARC"}));
}

// Directory reads, counted: the progress call comes as each read begins.
int reads = 0;
void CountRead() { ++reads; }

// Listings proved by the directory's times alone while it lives, as where
// the kernel cannot tell a directory's changes.
struct TimesOnly {
    TimesOnly() { UseChangeWatches(false); }
    ~TimesOnly() { UseChangeWatches(true); }
};

TEST(Files, ANameWithoutWildcardsIsFoundWithoutReadingTheDirectory) {
    TempDir dir;
    TimesOnly times;
    for (const char* name : {"EXACT.ZIP", "lower.zip", "UPPER.ZIP", "Mixed.Zip"}) TempDir::Write(name);
    std::filesystem::create_directory("DIR.ZIP");
    // Dated ahead, the directory is read afresh by every search that reads.
    std::filesystem::last_write_time(".", std::filesystem::file_time_type::clock::now() + std::chrono::hours(24));
    SetDirectoryReadProgress(CountRead);
    SearchRecord record;
    struct Case { const char* Pattern; int16_t Status; const char* Found; int Reads; } cases[] = {
        {"EXACT.ZIP", 0, "EXACT.ZIP", 0}, {"exact.zip", 0, "EXACT.ZIP", 0}, {"LOWER.ZIP", 0, "lower.zip", 0},
        {"Lower.Zip", 0, "lower.zip", 0}, {"upper.zip", 0, "UPPER.ZIP", 0}, {"MIXED.ZIP", 0, "Mixed.Zip", 1},
        {"DIR.ZIP", NoMoreFiles, "", 1},  {"NONE.ZIP", NoMoreFiles, "", 1},
    };
    for (const Case& c : cases) {
        reads = 0;
        EXPECT_EQ(FindFirstFile(c.Pattern, ArchiveAttribute, record), c.Status) << c.Pattern;
        EXPECT_EQ(Str(record.Name), c.Found) << c.Pattern;
        EXPECT_EQ(reads, c.Reads) << c.Pattern;
    }
    SetDirectoryReadProgress(nullptr);
}

TEST(Files, TwoSearchesOfAnUnchangedDirectoryReadItOnce) {
    TempDir dir;
    TimesOnly times;
    TempDir::Write("LOOSE.FWY");
    TempDir::Write("ONE.ZIP");
    SetDirectoryReadProgress(CountRead);
    auto read = [](const char* pattern, size_t found) {
        reads = 0;
        EXPECT_EQ(FindAll(pattern).size(), found) << pattern;
        return reads;
    };
    auto settle = [](std::chrono::hours by) {
        std::filesystem::last_write_time(".", std::filesystem::file_time_type::clock::now() + by);
    };
    settle(-std::chrono::hours(24));
    EXPECT_EQ(read("*.FWY", 1), 1);
    EXPECT_EQ(read("*.ZIP", 1), 0);    // from the listing of the search before
    EXPECT_EQ(read("LONE.ZIP", 0), 0);  // a name without wildcards that is not there, in any case
    int16_t handle = 0;
    reads = 0;
    EXPECT_EQ(OpenFile("lone.fwy", handle), FileNotFound);  // opening looks in the same listing
    EXPECT_EQ(reads, 0);
    ForgetDirectoryListing();  // as a child program or a key does: the stamp still proves it unchanged
    EXPECT_EQ(read("*.ZIP", 1), 0);
    TempDir::Write("TWO.ZIP");  // a change gives the directory a new time
    EXPECT_EQ(read("*.ZIP", 2), 1);
    // A directory whose time is not older than the read proves nothing:
    // every search reads it again.
    settle(std::chrono::hours(24));
    EXPECT_EQ(read("*.ZIP", 2), 1);
    EXPECT_EQ(read("*.ZIP", 2), 1);
    SetDirectoryReadProgress(nullptr);
}

// Where the kernel tells what changed, a listing follows every change of
// names, at once (the times could not prove a change on the tick of the
// read), without reading the directory again; only a directory that moves
// (or a count the kernel lost) reads it again.
TEST(Files, AWatchedListingFollowsEveryChangeWithoutARead) {
    TempDir dir;
    TempDir::Write("ONE.ZIP");
    TempDir::Write("LOOSE.FWY");
    SetDirectoryReadProgress(CountRead);
    auto search = [](const char* pattern, int& count) {
        reads = 0;
        std::set<std::string> names = FindAll(pattern);
        count = reads;
        return names;
    };
    int count = 0;
    EXPECT_EQ(search("*.ZIP", count), (std::set<std::string>{"ONE.ZIP"}));
    EXPECT_EQ(count, 1);
    struct Step {
        void (*Change)();
        std::set<std::string> Zips;
    } steps[] = {
        {[] { TempDir::Write("TWO.ZIP"); }, {"ONE.ZIP", "TWO.ZIP"}},
        {[] { std::filesystem::rename("ONE.ZIP", "THREE.ZIP"); }, {"THREE.ZIP", "TWO.ZIP"}},
        {[] { std::filesystem::remove("TWO.ZIP"); }, {"THREE.ZIP"}},
        {[] { std::filesystem::create_directory("DIR.ZIP"); }, {"THREE.ZIP"}},
        {[] { ASSERT_EQ(mkfifo("PIPE.ZIP", 0644), 0); }, {"THREE.ZIP"}},
        {[] { std::filesystem::create_symlink("THREE.ZIP", "LINK.ZIP"); }, {"LINK.ZIP", "THREE.ZIP"}},
        {[] { TempDir::Write("toolongname.zip"); }, {"LINK.ZIP", "THREE.ZIP"}},
        {[] { std::filesystem::last_write_time(".", std::filesystem::file_time_type::clock::now() +
                                                     std::chrono::hours(24)); },
         {"LINK.ZIP", "THREE.ZIP"}},
    };
    for (const Step& step : steps) {
        step.Change();
        EXPECT_EQ(search("*.ZIP", count), step.Zips);
        EXPECT_EQ(count, 0);
    }
    reads = 0;
    EXPECT_EQ(FindNameRegardlessOfCase(".", "loose.fwy"), "LOOSE.FWY");
    EXPECT_EQ(FindNameRegardlessOfCase(".", "link.zip"), "LINK.ZIP");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(CountUnseenFiles(".ZIP"), 1);  // counted afresh: a name no search shows came

    // The directory moved away under another name: read again.
    std::string here = std::filesystem::current_path().string();
    std::filesystem::rename(here, here + "-moved");
    EXPECT_EQ(search("*.ZIP", count), (std::set<std::string>{"LINK.ZIP", "THREE.ZIP"}));
    EXPECT_EQ(count, 1);
    std::filesystem::rename(here + "-moved", here);
    SetDirectoryReadProgress(nullptr);
}

// A watched listing keeps the times its searches looked up after its own
// session: each change of a file's time is seen by the next search however
// it was made, through the file's name, a link's target or a file's other
// name.
TEST(Files, AWatchedListingSeesEveryChangeOfAFilesTime) {
    TempDir dir;
    setenv("TZ", "UTC", 1);
    tzset();
    std::filesystem::create_directory("elsewhere");
    for (const char* name : {"ONE.ZIP", "elsewhere/target", "elsewhere/other"}) TempDir::Write(name);
    std::filesystem::create_symlink("elsewhere/target", "LINK.ZIP");
    std::filesystem::create_hard_link("elsewhere/other", "TWIN.ZIP");
    auto minuteOf = [](const char* name) {
        SearchRecord record;
        int minute = -1;  // the year and the minute of its time
        for (int16_t status = FindFirstFile("*.ZIP", ArchiveAttribute, record); status == 0;
             status = FindNextFile(record)) {
            FileTime time;
            DecodeFileTime(record.Time, time);
            if (Str(record.Name) == name) minute = time.Year * 100 + time.Minute;
        }
        return minute;
    };
    auto dated = [](const char* path, int minute) {
        struct utimbuf times {605110000 + minute * 60, 605110000 + minute * 60};
        ASSERT_EQ(utime(path, &times), 0);
    };
    dated("ONE.ZIP", 0);
    dated("elsewhere/target", 0);
    dated("elsewhere/other", 0);
    for (const char* name : {"ONE.ZIP", "LINK.ZIP", "TWIN.ZIP"}) EXPECT_EQ(minuteOf(name), 198906) << name;
    ForgetDirectoryListing();  // as a child program or a key does: the times are kept from now on
    for (const char* name : {"ONE.ZIP", "LINK.ZIP", "TWIN.ZIP"}) EXPECT_EQ(minuteOf(name), 198906) << name;
    SetDirectoryReadProgress(CountRead);
    reads = 0;
    struct Step {
        const char* Name;
        void (*Change)();
        int Minute;
    } steps[] = {
        {"ONE.ZIP", [] { struct utimbuf t {605110600, 605110600}; utime("ONE.ZIP", &t); }, 198916},
        {"ONE.ZIP", [] { TempDir::Write("ONE.ZIP"); }, -1},  // written now
        {"LINK.ZIP", [] { struct utimbuf t {605110660, 605110660}; utime("elsewhere/target", &t); }, 198917},
        {"TWIN.ZIP", [] { struct utimbuf t {605110720, 605110720}; utime("elsewhere/other", &t); }, 198918},
    };
    for (const Step& step : steps) {
        step.Change();
        const int minute = minuteOf(step.Name);
        if (step.Minute >= 0) EXPECT_EQ(minute, step.Minute) << step.Name;
        else EXPECT_GT(minute, 200000) << step.Name;
    }
    EXPECT_EQ(reads, 0);
    SetDirectoryReadProgress(nullptr);
}

// A directory with more names than a listing keeps: every search still
// finds every match, matched as the directory is read; the listing keeps
// the names of the extensions that fit and leaves out the one with most,
// so that searches and look-ups of the kept kinds read nothing.
TEST(Files, ALargeDirectoryKeepsTheKindsThatFit) {
    TempDir dir;
    for (int i = 0; i < 6000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "R%07d.DAT", i);
        TempDir::Write(name, "");
    }
    for (const char* name : {"A.ZIP", "B.ZIP", "Mixed.Zip", "LOOSE.FWY", "NOEXT"}) TempDir::Write(name);
    std::filesystem::last_write_time(".", std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    SetDirectoryReadProgress(CountRead);
    auto read = [](const char* pattern, size_t found) {
        reads = 0;
        EXPECT_EQ(FindAll(pattern).size(), found) << pattern;
        return reads;
    };
    EXPECT_GE(read("*.DAT", 6000), 1);
    EXPECT_EQ(read("*.ZIP", 3), 0);
    EXPECT_EQ(read("*.FWY", 1), 0);
    EXPECT_EQ(read("*.ARC", 0), 0);  // no name of that kind: none to keep
    EXPECT_EQ(read("NOEXT", 1), 0);
    EXPECT_EQ(read("M?XED.ZIP", 1), 0);
    reads = 0;
    EXPECT_EQ(FindNameRegardlessOfCase(".", "MIXED.ZIP"), "Mixed.Zip");
    EXPECT_EQ(FindNameRegardlessOfCase(".", "mixed.fwy"), "");
    EXPECT_EQ(reads, 0);
    // A name found by its spelling reads nothing; the kind left out, and a
    // pattern of any extension, read again.
    EXPECT_EQ(read("R0000001.DAT", 1), 0);
    EXPECT_GE(read("*.DAT", 6000), 1);
    EXPECT_GE(read("*.*", 6005), 1);
    EXPECT_EQ(FindNameRegardlessOfCase(".", "r0000042.dat"), "R0000042.DAT");
    SetDirectoryReadProgress(nullptr);
}

// Files DOS cannot see are counted by extension for any number of them.
TEST(Files, CountsUnseenFilesOfManyExtensions) {
    TempDir dir;
    for (int i = 0; i < 100; ++i) TempDir::Write("TOOLONGNAME." + std::to_string(100 + i));
    for (const char* name : {"TOOLONGNAME.ZIP", "TOOLONGNAME2.ZIP", "A.ZIP"}) TempDir::Write(name);
    EXPECT_EQ(CountUnseenFiles(".ZIP"), 2);
    EXPECT_EQ(CountUnseenFiles(".150"), 1);
    EXPECT_EQ(CountUnseenFiles(".FWY"), 0);
}

TEST(Files, OfSeveralNamesRegardlessOfCaseTheFirstInByteOrder) {
    TempDir dir;
    for (const char* name : {"aBC.zip", "Abc.Zip", "abc.ZIP"}) TempDir::Write(name);
    std::filesystem::create_directory("ABB.ZIP");
    EXPECT_EQ(FindNameRegardlessOfCase(".", "ABC.ZIP"), "Abc.Zip");
    EXPECT_EQ(FindNameRegardlessOfCase(".", "abb.zip"), "");  // a directory is no file
    EXPECT_EQ(FindNameRegardlessOfCase("no-such-folder", "ABC.ZIP"), "");
}

TEST(Files, NamesOnDiskAreSeenInCodePage437) {
    TempDir dir;
    for (const char* name : {"caf\xC3\xA9.ZIP", "\xE6\x97\xA5.ZIP", "\xFF.ZIP", "\xE2\x98\xBA.ZIP", "PLAIN.ZIP",
                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.ZIP"})
        TempDir::Write(name);
    std::filesystem::create_directory("r\xC3\xA9p");
    TempDir::Write("r\xC3\xA9p/IN.ZIP");
    dosnames::UseUtf8Names(true);
    EXPECT_EQ(FindAll("*.ZIP"), (std::set<std::string>{"caf\x82.ZIP", "PLAIN.ZIP"}));
    EXPECT_EQ(FindAll("caf\x82.ZIP"), (std::set<std::string>{"caf\x82.ZIP"}));
    EXPECT_EQ(FindAll("CAF\x82.zip"), (std::set<std::string>{"caf\x82.ZIP"}));
    EXPECT_EQ(FindAll("CAF?.ZIP"), (std::set<std::string>{"caf\x82.ZIP"}));
    EXPECT_EQ(FindAll("r\x82p/*.ZIP"), (std::set<std::string>{"IN.ZIP"}));
    PathText full;
    ExpandPath("x", full);
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path("r\xC3\xA9p");
    ForgetDirectoryListing();
    ExpandPath("caf\x82.ZIP", full);
    EXPECT_EQ(Str(full), cwd + "/r\x82p/caf\x82.ZIP");
    std::filesystem::current_path(cwd);
    ForgetDirectoryListing();
    dosnames::UseUtf8Names(false);
    EXPECT_EQ(FindAll("*.ZIP"), (std::set<std::string>{"PLAIN.ZIP"}));
    dosnames::UseUtf8Names(true);
}

TEST(Files, CountsTheFilesASearchDoesNotSee) {
    TempDir dir;
    // Seen, so not counted: DOS names, in any case, through a link too.
    for (const char* name : {"A.ZIP", "b.zip", "caf\xC3\xA9.ZIP"}) TempDir::Write(name);
    std::filesystem::create_symlink("A.ZIP", "LINK.ZIP");
    // Unseen and counted: too long, a blank, two dots, a forbidden sign, a
    // letter code page 437 lacks, bytes that are not UTF-8, a long link.
    for (const char* name : {"PEBBLEBEACH.ZIP", "my course.zip", "A.B.ZIP", "A+B.Zip", "\xE6\x97\xA5.ZIP",
                             "caf\xE9.zip", "X.ZIPZ.ZIP"})
        TempDir::Write(name);
    std::filesystem::create_symlink("A.ZIP", "LONGLINKNAME.ZIP");
    // Not counted: a hidden file, a directory, a link to one or to nothing,
    // another extension, a name without the dot.
    for (const char* name : {".HIDDEN.ZIP", "LONGNOTES.TXT", "PEBBLEBEACH.ZIP.OLD", "PEBBLEBEACHZIP"})
        TempDir::Write(name);
    std::filesystem::create_directory("FOLDERNAME.ZIP");
    std::filesystem::create_symlink("FOLDERNAME.ZIP", "FOLDERLINK.ZIP");
    std::filesystem::create_symlink("NOWHERE", "DANGLINGLINK.ZIP");
    dosnames::UseUtf8Names(true);
    EXPECT_EQ(CountUnseenFiles(".ZIP"), 8);
    EXPECT_EQ(CountUnseenFiles(".zip"), 8);
    EXPECT_EQ(CountUnseenFiles(".FWY"), 0);
    // Outside a UTF-8 locale only ASCII names are seen: café.ZIP is not.
    dosnames::UseUtf8Names(false);
    EXPECT_EQ(CountUnseenFiles(".ZIP"), 9);
    dosnames::UseUtf8Names(true);
}

TEST(Files, ExpandPathResolvesStepsAndKeepsCase) {
    TempDir dir;
    std::string cwd = std::filesystem::current_path().string();
    PathText full;
    ExpandPath("Course.ZIP", full);
    EXPECT_EQ(Str(full), cwd + "/Course.ZIP");
    ExpandPath("./a/../B/./c.zip", full);
    EXPECT_EQ(Str(full), cwd + "/B/c.zip");
    ExpandPath("/x/y/../../../z", full);
    EXPECT_EQ(Str(full), "/z");
}

TEST(Files, SplitPathAtTheLastSlashAndFirstDot) {
    PathText directory;
    Text<8> name;
    Text<4> extension;
    SplitPath("/home/my courses/COURSE1.ZIP", directory, name, extension);
    EXPECT_EQ(Str(directory), "/home/my courses/");
    EXPECT_EQ(Str(name), "COURSE1");
    EXPECT_EQ(Str(extension), ".ZIP");
    SplitPath("/a.b/NOEXT", directory, name, extension);
    EXPECT_EQ(Str(directory), "/a.b/");
    EXPECT_EQ(Str(name), "NOEXT");
    EXPECT_EQ(Str(extension), "");
    SplitPath("ABCDEFGHIJ.ABCDE", directory, name, extension);
    EXPECT_EQ(Str(name), "ABCDEFGH");
    EXPECT_EQ(Str(extension), ".ABC");
    // Split into the path's own text, as the base name of a file is taken.
    static PathText path;
    Assign(path, "/home/x/COURSE2.ZIP");
    SplitPath(path, path, name, extension);
    EXPECT_EQ(Str(path), "/home/x/");
    EXPECT_EQ(Str(name), "COURSE2");
    EXPECT_EQ(Str(extension), ".ZIP");
}

TEST(Files, LocateOnPathOrder) {
    TempDir dir;
    std::filesystem::create_directories("one");
    std::filesystem::create_directories("two");
    TempDir::Write("one/TOOL.EXE", "x", 0644);  // not executable: does not count
    TempDir::Write("two/TOOL.EXE", "x", 0755);
    TempDir::Write("one/tool.com", "x", 0755);
    PathText found;
    LocateOnPath("TOOL.EXE", "one:two", found);
    EXPECT_EQ(Str(found), "two/TOOL.EXE");
    LocateOnPath("TOOL.COM", "two:one", found);
    EXPECT_EQ(Str(found), "one/tool.com");  // regardless of case when no exact name exists
    TempDir::Write("TOOL.EXE", "x", 0755);
    LocateOnPath("TOOL.EXE", "one:two", found);
    EXPECT_EQ(Str(found), "TOOL.EXE");  // the current directory first
    LocateOnPath("MISSING.EXE", "one:two", found);
    EXPECT_EQ(found.Length, 0);
    std::filesystem::create_directories("three/DIR.EXE");
    LocateOnPath("DIR.EXE", "three", found);
    EXPECT_EQ(found.Length, 0);
}

// The usual spellings in every directory first, directory by directory;
// regardless of case only when no directory holds any of them; an empty
// element adds nothing to the current directory searched first.
TEST(Files, LocateOnPathTakesTheFirstDirectoryWithAMatch) {
    TempDir dir;
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    TempDir::Write("a/pkzip.exe", "x", 0755);
    TempDir::Write("b/PKZIP.EXE", "x", 0755);
    PathText found;
    for (const char* list : {"a:b", ":a:b", "a::b", "a:b:"}) {
        LocateOnPath("PKZIP.EXE", list, found);
        EXPECT_EQ(Str(found), "a/pkzip.exe") << list;
    }
    LocateOnPath("PKZIP.EXE", "b:a", found);
    EXPECT_EQ(Str(found), "b/PKZIP.EXE");
    TempDir::Write("a/PKZIP.EXE", "x", 0755);  // the exact name first within a directory
    LocateOnPath("PKZIP.EXE", "a:b", found);
    EXPECT_EQ(Str(found), "a/PKZIP.EXE");
    LocateOnPath("PKZIP.EXE", "", found);
    EXPECT_EQ(found.Length, 0);
    // A spelling of neither case loses to a usual one further on, and is
    // found when no directory holds a usual one.
    TempDir::Write("a/Golf.Exe", "x", 0755);
    TempDir::Write("b/GOLF.EXE", "x", 0755);
    LocateOnPath("GOLF.EXE", "a:b", found);
    EXPECT_EQ(Str(found), "b/GOLF.EXE");
    LocateOnPath("golf.exe", "a:b", found);
    EXPECT_EQ(Str(found), "b/GOLF.EXE");
    std::filesystem::remove("b/GOLF.EXE");
    LocateOnPath("GOLF.EXE", "a:b", found);
    EXPECT_EQ(Str(found), "a/Golf.Exe");
}

// A program is looked up by its usual forms without a read; regardless of
// case, the current directory's names come from the listing its searches
// share, and a folder of PATH read regardless of case does not replace it.
TEST(Files, LocateOnPathReadsNoDirectoryItNeedNot) {
    TempDir dir;
    std::filesystem::create_directories("bin");
    TempDir::Write("bin/pkzip.exe", "x", 0755);
    TempDir::Write("bin/Golf.Exe", "x", 0755);
    std::filesystem::create_directories("usr");
    for (int i = 0; i < 20; ++i) TempDir::Write("usr/prog" + std::to_string(i), "x", 0755);
    TempDir::Write("Tool.Exe", "x", 0644);  // not executable: the next match counts
    TempDir::Write("tool.exE", "x", 0755);
    TempDir::Write("ONE.ZIP");
    std::filesystem::last_write_time(".", std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    SetDirectoryReadProgress(CountRead);
    EXPECT_EQ(FindAll("*.ZIP").size(), 1u);  // the listing the look-ups share
    PathText found;
    struct Case { const char* Name; const char* Found; int Reads; } cases[] = {
        {"PKZIP.EXE", "bin/pkzip.exe", 0},  // in lower case: no read anywhere
        {"TOOL.EXE", "tool.exE", 0},        // in the current directory, from its listing
        {"GOLF.EXE", "bin/Golf.Exe", 1},    // the folder of PATH read for it
        {"NONE.EXE", "", 1},
    };
    for (const Case& c : cases) {
        reads = 0;
        LocateOnPath(c.Name, "bin", found);
        EXPECT_EQ(Str(found), c.Found) << c.Name;
        EXPECT_EQ(reads, c.Reads) << c.Name;
    }
    reads = 0;
    EXPECT_EQ(FindAll("*.ZIP").size(), 1u);
    EXPECT_EQ(reads, 0) << "the current directory's listing is still kept";
    // A tool in a later folder costs no read of the folders before it.
    reads = 0;
    LocateOnPath("PKZIP.EXE", "usr:bin", found);
    EXPECT_EQ(Str(found), "bin/pkzip.exe");
    EXPECT_EQ(reads, 0);
    LocateOnPath("GOLF.EXE", "usr:bin", found);
    EXPECT_EQ(Str(found), "bin/Golf.Exe");
    EXPECT_EQ(reads, 2) << "usr and bin read regardless of case, the current directory's listing kept";
    SetDirectoryReadProgress(nullptr);
}

// The installed tools' folder comes after the whole PATH: a tool of the
// same name anywhere on PATH, or in the current directory, wins.
TEST(Files, InstalledToolsAreFoundAfterTheWholePath) {
    TempDir dir;
    for (const char* folder : {"own", "bin", "tools"}) std::filesystem::create_directories(folder);
    TempDir::Write("tools/GOLF.EXE", "x", 0755);
    TempDir::Write("tools/PKZIP.EXE", "x", 0755);
    TempDir::Write("own/GOLF.EXE", "x", 0755);
    TempDir::Write("PKZIP.EXE", "x", 0755);
    TempDir::Write("tools/PKUNZIP.EXE", "x", 0755);
    struct Case { const char* Name; const char* Path; const char* Found; } cases[] = {
        {"GOLF.EXE", "bin:own", "own/GOLF.EXE"},        // the user's own, last on PATH
        {"GOLF.EXE", "bin", "tools/GOLF.EXE"},          // else the installed one
        {"PKZIP.EXE", "bin", "PKZIP.EXE"},              // the current directory first
        {"PKUNZIP.EXE", "", "tools/PKUNZIP.EXE"},       // PATH empty
        {"GOLF.COM", "bin:own", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posixfiles::LocateAfterPath(c.Name, c.Path, "tools"), c.Found) << c.Name << " on " << c.Path;
    EXPECT_EQ(posixfiles::LocateAfterPath("GOLF.EXE", "bin", ""), "");  // no installed folder: PATH alone
    // Found there by its spelling, it costs no read of the folders before.
    SetDirectoryReadProgress(CountRead);
    reads = 0;
    EXPECT_EQ(posixfiles::LocateAfterPath("PKUNZIP.EXE", "bin:own", "tools"), "tools/PKUNZIP.EXE");
    EXPECT_EQ(reads, 0);
    SetDirectoryReadProgress(nullptr);
}

// The program's PATH and names are in code page 437; the disk spells them
// in UTF-8.
TEST(Files, LocateOnPathFindsAFolderOfPathSpelledBeyondAscii) {
    TempDir dir;
    dosnames::UseUtf8Names(true);
    std::filesystem::create_directories("caf\xC3\xA9");
    TempDir::Write("caf\xC3\xA9/PKZIP.EXE", "x", 0755);
    TempDir::Write("caf\xC3\xA9/golf.exe", "x", 0755);
    PathText found;
    LocateOnPath("PKZIP.EXE", "caf\x82", found);
    EXPECT_EQ(Str(found), "caf\x82/PKZIP.EXE");
    LocateOnPath("GOLF.EXE", "caf\x82", found);
    EXPECT_EQ(Str(found), "caf\x82/golf.exe");
}

TEST(Files, LocateOnPathTakesAPathListLongerThanDos) {
    TempDir dir;
    std::string deep = "a-directory-with-a-long-name/another-directory-with-a-long-name/and-a-third-one-too";
    std::filesystem::create_directories(deep);
    TempDir::Write(deep + "/PKZIP.EXE", "x", 0755);
    std::string list = "/nonexistent/one:/nonexistent/two:" + dir.Path() + "/" + deep;
    ASSERT_GT(list.size(), 80u);
    PathText found;
    LocateOnPath("PKZIP.EXE", list.c_str(), found);
    EXPECT_EQ(Str(found), dir.Path() + "/" + deep + "/PKZIP.EXE");
}

TEST(Files, EnvironmentNamesInUpperCaseAndTheDefaultInterpreter) {
    setenv("FWYTESTVAR", "value one", 1);
    PathText value;
    GetEnvironment("fwytestvar", value);
    EXPECT_EQ(Str(value), "value one");
    unsetenv("FWYTESTVAR");
    GetEnvironment("FWYTESTVAR", value);
    EXPECT_EQ(value.Length, 0);

    std::string saved = getenv("COMSPEC") ? getenv("COMSPEC") : "";
    unsetenv("COMSPEC");
    GetEnvironment("COMSPEC", value);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(Str(value), self + "/COMMAND.COM");
    setenv("COMSPEC", "/x/COMMAND.COM", 1);
    GetEnvironment("COMSPEC", value);
    EXPECT_EQ(Str(value), "/x/COMMAND.COM");
    if (saved.empty()) unsetenv("COMSPEC"); else setenv("COMSPEC", saved.c_str(), 1);
}

TEST(Files, EnvironmentInCodePage437) {
    dosnames::UseUtf8Names(true);
    setenv("FWYTESTVAR", "caf\xC3\xA9", 1);
    PathText value;
    GetEnvironment("FWYTESTVAR", value);
    EXPECT_EQ(Str(value), "caf\x82");
    setenv("FWYTESTVAR", "\xE6\x97\xA5", 1);
    GetEnvironment("FWYTESTVAR", value);
    EXPECT_EQ(value.Length, 0);  // not to be spelt in code page 437: not seen
    unsetenv("FWYTESTVAR");
    std::string saved = getenv("PATH");
    setenv("PATH", "/opt/caf\xC3\xA9:/opt/\xE6\x97\xA5::/bin", 1);
    GetEnvironment("PATH", value);
    EXPECT_EQ(Str(value), "/opt/caf\x82::/bin");  // the directory it cannot spell left out
    setenv("PATH", saved.c_str(), 1);
}
