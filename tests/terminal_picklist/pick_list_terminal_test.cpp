// The pick list in a real terminal: FWYMenu in tmux over a directory of
// course archives with known modification times, driven by keys, checked
// line by line and by the colours of the highlight.
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/tmux_harness.h"
#include "tests/common/test_support.h"

using namespace fwy::term;

namespace {

constexpr int Archives = 40;
constexpr int ListLines = 18;

struct Stamp {
    int Year, Month, Day, Hour, Minute;
};

// Course i (1..40): initials a, a, b, b, ... t, t and a two-digit number,
// so that the sorted order is the number order.
std::string CourseName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d", 'a' + (i - 1) / 2, i);
    return name;
}

Stamp CourseStamp(int i) {
    return {1985 + i, 1 + i % 12, 1 + (i * 5) % 28, (i * 7) % 24, (i * 13) % 60};
}

std::string ExpectedEntry(int i) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const Stamp s = CourseStamp(i);
    char date[48], time[48], entry[128];
    std::snprintf(date, sizeof date, "%d %s %d", s.Day, months[s.Month - 1], s.Year % 100);
    std::snprintf(time, sizeof time, "%d:%02d%c", s.Hour % 12, s.Minute, s.Hour >= 12 ? 'p' : 'a');
    std::snprintf(entry, sizeof entry, "%-8s  %9s  %6s", CourseName(i).c_str(), date, time);
    return entry;
}

void MakeArchive(const std::string& directory, const std::string& file, const Stamp& s) {
    const std::string path = directory + "/" + file;
    std::ofstream(path) << "not unpacked before Enter";
    testsupport::SetUniversalTime(path, s.Year, s.Month, s.Day, s.Hour, s.Minute, 0);
}

SessionOptions MenuIn(const std::string& directory) {
    SessionOptions options;
    options.program = {std::string(FWY_BIN_DIR) + "/FWYMenu"};
    options.directory = directory;
    options.environment["TZ"] = "UTC";
    options.environment["PATH"] = FWY_BIN_DIR;
    return options;
}

// The window shows entries top..top+17 on its 18 lines with the highlight
// (white on red) on line `highlighted` and every other line white on blue.
bool ListShows(const Screen& screen, int top, int highlighted) {
    for (int r = 1; r <= ListLines; ++r) {
        const int y = 3 + r;
        if (screen.Text(26, y, 29) != " " + ExpectedEntry(top + r - 1) + " ") return false;
        const int bg = r == highlighted ? AnsiRed : AnsiBlue;
        // A blank shows no foreground: only the characters' is checked.
        for (int x : {26, 27, 40, 54})
            if (screen.At(x, y).bg != bg ||
                (screen.At(x, y).ch != " " && !screen.At(x, y).BrightForeground(AnsiBrightWhite)))
                return false;
    }
    return true;
}

ScreenPredicate Shows(int top, int highlighted) {
    return [=](const Screen& screen) { return ListShows(screen, top, highlighted); };
}

}  // namespace

TEST(PickListTerminal, WalksAListOfFortyArchives) {
    testsupport::TempDirectory dir("fwy-picklist-term");
    for (int i = 1; i <= Archives; ++i) {
        std::string file = CourseName(i) + ".ZIP";
        file[0] = static_cast<char>(file[0] - 'a' + 'A');
        MakeArchive(dir.Path(), file, CourseStamp(i));
    }
    TmuxSession session(MenuIn(dir.Path()));

    // First screen: entries 1..18, the first highlighted.
    ASSERT_TRUE(session.WaitFor(Shows(1, 1))) << session.LastScreen().Dump();
    const Screen& first = session.LastScreen();
    EXPECT_EQ(ExpectedEntry(1).size(), 27u);
    EXPECT_EQ(first.Text(26, 4, 29), " a01        6 Feb 86   7:13a ");
    EXPECT_EQ(first.Text(25, 3, 31), "\xe2\x95\x94\xe2\x95\x9b" "Courses:" "\xe2\x95\x98" +
                                         [] {
                                             std::string edge;
                                             for (int i = 0; i < 19; ++i) edge += "\xe2\x95\x90";
                                             return edge;
                                         }() +
                                         "\xe2\x95\x97");
    EXPECT_TRUE(first.At(26, 3).BrightForeground(AnsiBrightYellow)) << first.At(26, 3).Describe();
    EXPECT_EQ(first.At(26, 3).bg, AnsiBlue);
    EXPECT_EQ(first.At(27, 3).bg, AnsiBlue);
    EXPECT_TRUE(first.At(27, 3).BrightForeground(AnsiBrightWhite));
    for (int y = 4; y <= 21; ++y) {
        EXPECT_EQ(first.Text(25, y, 1), "\xe2\x95\x91") << y;
        EXPECT_EQ(first.Text(55, y, 1), "\xe2\x95\x91") << y;
    }
    EXPECT_FALSE(first.cursorVisible);

    // Down through the page: the highlight walks to line 18.
    std::vector<std::string> downs(17, "Down");
    session.SendKeys(downs);
    ASSERT_TRUE(session.WaitFor(Shows(1, 18))) << session.LastScreen().Dump();

    // Past it: the list scrolls one line per key, the highlight stays on 18.
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitFor(Shows(2, 18))) << session.LastScreen().Dump();
    session.SendKeys({"Down", "Down"});
    ASSERT_TRUE(session.WaitFor(Shows(4, 18))) << session.LastScreen().Dump();

    // PgDn on line 18: entry 21 (the former bottom line) becomes line 1.
    session.SendKeys({"PageDown"});
    ASSERT_TRUE(session.WaitFor(Shows(21, 18))) << session.LastScreen().Dump();
    session.SendKeys({"Up"});
    ASSERT_TRUE(session.WaitFor(Shows(21, 17))) << session.LastScreen().Dump();
    session.SendKeys({"PageUp"});
    ASSERT_TRUE(session.WaitFor(Shows(21, 1))) << session.LastScreen().Dump();
    session.SendKeys({"PageUp"});
    ASSERT_TRUE(session.WaitFor(Shows(4, 1))) << session.LastScreen().Dump();

    // End: the last 18 entries, entry 40 on line 18.
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitFor(Shows(23, 18))) << session.LastScreen().Dump();

    // An initial: the first course with it on line 1; among the last 17,
    // the last page with the course highlighted below line 1.
    session.SendText("k");
    ASSERT_TRUE(session.WaitFor(Shows(21, 1))) << session.LastScreen().Dump();
    session.SendText("s");
    ASSERT_TRUE(session.WaitFor(Shows(23, 15))) << session.LastScreen().Dump();
    session.SendKeys({"Home"});
    ASSERT_TRUE(session.WaitFor(Shows(1, 1))) << session.LastScreen().Dump();

    session.SendKeys({"Escape"});
    std::optional<ExitInfo> exit = session.WaitForExit();
    ASSERT_TRUE(exit) << session.Capture().Dump();
    EXPECT_EQ(exit->Status(), 0);
    EXPECT_TRUE(exit->TerminalRestored()) << exit->Describe();
    Screen last = session.Capture();
    EXPECT_EQ(last.TrimmedRow(3), "Exit Code 0: Normal termination.") << last.Dump();
}

TEST(PickListTerminal, EnterHandsTheCourseNameToThePlayStep) {
    testsupport::TempDirectory dir("fwy-picklist-term");
    testsupport::TempDirectory tools("fwy-picklist-term");
    for (int i = 1; i <= Archives; ++i) MakeArchive(dir.Path(), CourseName(i) + ".ZIP", CourseStamp(i));
    // Tools that only note how they were called, found on PATH before the
    // stand-ins, so that the listed archives need not be real. The archive
    // holds no course, so the menu says so and starts no game.
    const std::string log = tools.Path() + "/runs.log";
    for (const char* tool : {"PKUNZIP.EXE", "PKZIP.EXE", "GOLF.EXE"}) {
        const std::string path = tools.Path() + "/" + tool;
        std::ofstream script(path);
        script << "#!/bin/sh\nprintf '%s\\n' \"${0##*/} $*\" >> '" << log << "'\n";
        script.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    SessionOptions options = MenuIn(dir.Path());
    options.environment["PATH"] = tools.Path() + ":" + FWY_BIN_DIR;
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitFor(Shows(1, 1))) << session.LastScreen().Dump();

    session.SendText("k");
    ASSERT_TRUE(session.WaitFor(Shows(21, 1))) << session.LastScreen().Dump();
    session.SendKeys({"Down", "Enter"});
    ASSERT_TRUE(session.WaitFor(RowContains(25, " Could not unpack k22: the game was not started. Press any key... ")))
        << session.LastScreen().Dump();
    std::ifstream runs(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(runs, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"PKUNZIP.EXE k22 k22.FWY k22.HOF"}));
    // After the notice the list is read again and starts on its first entry.
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor([&](const Screen& screen) { return ListShows(screen, 1, 1); }))
        << session.LastScreen().Dump();

    session.SendKeys({"Escape"});
    std::optional<ExitInfo> exit = session.WaitForExit();
    ASSERT_TRUE(exit) << session.Capture().Dump();
    EXPECT_EQ(exit->Status(), 0);
}

TEST(PickListTerminal, NoArchiveShowsTheNoticeAndAnyKeyEnds) {
    testsupport::TempDirectory dir("fwy-picklist-term");
    TmuxSession session(MenuIn(dir.Path()));
    ASSERT_TRUE(session.WaitFor(RowContains(4, " No courses. Press ESCAPE... "))) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.Text(26, 4, 29), " No courses. Press ESCAPE... ");
    EXPECT_EQ(screen.At(26, 4).bg, AnsiRed);
    EXPECT_EQ(screen.Text(26, 3, 10), "\xe2\x95\x9b" "Courses:" "\xe2\x95\x98");
    session.SendText("x");
    std::optional<ExitInfo> exit = session.WaitForExit();
    ASSERT_TRUE(exit) << session.Capture().Dump();
    EXPECT_EQ(exit->Status(), 0);
}

TEST(PickListTerminal, MonochromeHighlightIsNormalOnReverseLines) {
    testsupport::TempDirectory dir("fwy-picklist-term");
    MakeArchive(dir.Path(), "A01.ZIP", CourseStamp(1));
    MakeArchive(dir.Path(), "A02.ZIP", CourseStamp(2));
    SessionOptions options = MenuIn(dir.Path());
    options.environment["NO_COLOR"] = "1";
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitFor(RowContains(5, ExpectedEntry(2)))) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.Text(26, 4, 29), " " + ExpectedEntry(1) + " ");
    EXPECT_FALSE(screen.At(30, 4).reverse) << screen.At(30, 4).Describe();
    EXPECT_TRUE(screen.At(30, 5).reverse) << screen.At(30, 5).Describe();
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.At(30, 4).reverse && !s.At(30, 5).reverse; }))
        << session.LastScreen().Dump();
    session.SendKeys({"Escape"});
    std::optional<ExitInfo> exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 0);
}
