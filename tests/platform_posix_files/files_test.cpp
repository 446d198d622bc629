#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/platform.h"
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
