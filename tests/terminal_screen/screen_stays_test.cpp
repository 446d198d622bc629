// The real programs on a real terminal (tmux): what the user must be able
// to read stays on the screen.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "play_fixture.h"

namespace {

using namespace fwy::term;
using play::CourseDirectory;
using play::ScriptDirectory;

// A tool that fails with a message: the notice on row 25 comes under it,
// and the message stays above.
TEST(ScreenStays, TheNoticeComesUnderTheFailingToolsMessage) {
    CourseDirectory dir;
    dir.WriteArchive("ABBEY");
    ScriptDirectory scripts;
    const std::string message = "Skipping: ABBEY.FWY (can't create a file: Permission denied)";
    scripts.Write("PKUNZIP.EXE", "echo \"" + message + "\"\nexit 1");

    TmuxSession session(play::MenuOptions(dir.Path(), scripts.Path()));
    ASSERT_TRUE(session.WaitFor(play::ListShows("abbey"))) << session.LastScreen().Dump();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(RowContains(25, "Could not unpack abbey"))) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    int row = RowWith(screen, message);
    EXPECT_GE(row, 2) << "the tool's message is gone:\n" << screen.Dump();
    EXPECT_LT(row, 25);
    EXPECT_EQ(screen.TrimmedRow(1), std::string(30, ' ') + "FWY Course Menu 5.0");
    EXPECT_EQ(screen.cursorY, 25);
    session.SendText("x");
    ASSERT_TRUE(session.WaitFor(play::ListShows("abbey"))) << session.LastScreen().Dump();
    EXPECT_EQ(RowWith(session.LastScreen(), message), 0) << "the list is drawn whole";
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForExit());
}

// The packer's output, then each DEL's, on one screen, in order, as on
// DOS: the program writes nothing between them.
TEST(ScreenStays, TheDeletesFollowThePackersOutput) {
    CourseDirectory dir;
    dir.WriteCourse("ABBEY");
    ScriptDirectory scripts;
    const std::string go = scripts.Path() + "/go";
    // The interpreter says what it runs; the last DEL waits until the test
    // has seen the screen.
    scripts.Write("interpreter",
                  "echo \"ran: $*\"\n"
                  "case \"$*\" in *DEL*HOF*) \"" + std::string(FWY_BIN_DIR) + "/COMMAND.COM\" \"$@\"; s=$?\n"
                  "  while [ ! -e '" + go + "' ]; do sleep 0.02; done; exit $s;; esac\n"
                  "exec \"" + std::string(FWY_BIN_DIR) + "/COMMAND.COM\" \"$@\"");
    SessionOptions options = play::MenuOptions(dir.Path());
    options.environment["COMSPEC"] = scripts.Path() + "/interpreter";

    TmuxSession session(options);
    ASSERT_TRUE(session.WaitFor(RowContains(25, "Need to compress 1 course(s)"))) << session.LastScreen().Dump();
    session.SendText("y");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return RowWith(s, "DEL ABBEY.HOF") != 0; }))
        << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    // The packer's own output: the line that starts it wraps where the
    // build's path is long.
    int packer = RowWith(screen, "Creating ZIP: ABBEY.ZIP");
    int course = RowWith(screen, "DEL ABBEY.FWY");
    int hall = RowWith(screen, "DEL ABBEY.HOF");
    EXPECT_GE(packer, 2) << screen.Dump();
    EXPECT_GT(course, packer) << screen.Dump();
    EXPECT_GT(hall, course) << screen.Dump();
    std::ofstream(go) << "";
    ASSERT_TRUE(session.WaitFor(play::ListShows("abbey"))) << session.LastScreen().Dump();
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForExit());
}

// An 80 x 24 terminal shows row 25 (questions, notices, key help) on its
// last row, with the cursor there when it stands on row 25.
TEST(ScreenStays, ATerminalOf24RowsShowsRow25OnItsLastRow) {
    CourseDirectory dir;
    dir.WriteCourse("ABBEY");
    SessionOptions options = play::MenuOptions(dir.Path());
    options.height = 24;
    TmuxSession session(options);
    const std::string prompt = " Need to compress 1 course(s). Proceed? [Y/n]  ";
    ASSERT_TRUE(session.WaitFor(RowStartsWith(24, prompt))) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().cursorY, 24);
    EXPECT_EQ(session.LastScreen().cursorX, static_cast<int>(prompt.size()));
    EXPECT_TRUE(session.LastScreen().cursorVisible);
    EXPECT_EQ(session.LastScreen().TrimmedRow(1), std::string(30, ' ') + "FWY Course Menu 5.0");

    session.SendText("y");
    ASSERT_TRUE(session.WaitFor(RowContains(24, "Escape: Abort"))) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_NE(screen.Row(24).find("Select     Initial"), std::string::npos) << screen.Dump();
    EXPECT_EQ(screen.At(3, 24).bg, AnsiRed) << screen.At(3, 24).Describe();
    EXPECT_EQ(screen.Text(26, 4, 6), " abbey") << screen.Dump();
    EXPECT_EQ(screen.Text(1, 23, 3), "\u2591\u2591\u2591") << "row 23 is the background";
    session.SendKeys({"Escape"});
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 0);
}

// A terminal that cannot place the cursor gets one line on standard error
// and status 78; nothing is touched.
TEST(ScreenStays, ADumbTerminalIsRefused) {
    CourseDirectory dir;
    dir.WriteCourse("ABBEY");
    for (const char* program : {"FWYMenu", "Rebagger"}) {
        SCOPED_TRACE(program);
        SessionOptions options = play::MenuOptions(dir.Path());
        options.program = {std::string(FWY_BIN_DIR) + "/" + program};
        options.term = "dumb";
        TmuxSession session(options);
        auto exit = session.WaitForExit();
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->Status(), 78);
        EXPECT_TRUE(exit->TerminalRestored());
        Screen screen = session.Capture();
        EXPECT_EQ(screen.TrimmedRow(1),
                  std::string(program) + ": cannot show its screen: the terminal \"dumb\" cannot place the cursor")
            << screen.Dump();
        EXPECT_EQ(screen.TrimmedRow(2), "") << screen.Dump();
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ABBEY.FWY", "ABBEY.HOF"}));
    }
}

// The shell's prompt comes under the exit report: the converter's on
// row 3 with its cursor left on row 2, the menu's with the cursor on row 4.
TEST(ScreenStays, TheShellsPromptFollowsTheExitReport) {
    struct Case {
        const char* program;
        std::vector<std::string> keys;
        std::string report;
        std::string status;
    };
    const Case cases[] = {
        {"Rebagger", {}, "Exit code 3: No more archives", "3"},
        {"FWYMenu", {"Escape"}, "Exit Code 0: Normal termination.", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        CourseDirectory dir;
        dir.WriteArchive("ABBEY");
        SessionOptions options = play::MenuOptions(dir.Path());
        options.program = {std::string(FWY_BIN_DIR) + "/" + c.program};
        options.shell = true;
        TmuxSession session(options);
        ASSERT_TRUE(session.WaitFor(RowContains(1, c.program == std::string("FWYMenu") ? "FWY Course Menu" : "Rebagger")))
            << session.LastScreen().Dump();
        if (!c.keys.empty()) {
            ASSERT_TRUE(session.WaitFor(play::ListShows("abbey"))) << session.LastScreen().Dump();
            session.SendKeys(c.keys);
        }
        ASSERT_TRUE(session.WaitFor(RowStartsWith(4, "$ "))) << session.LastScreen().Dump();
        session.SendText("echo status $?\n");
        ASSERT_TRUE(session.WaitFor(RowStartsWith(5, "status " + c.status))) << session.LastScreen().Dump();
        const Screen& screen = session.LastScreen();
        EXPECT_EQ(screen.TrimmedRow(3), c.report) << screen.Dump();
        EXPECT_EQ(screen.TrimmedRow(4), "$ echo status $?") << screen.Dump();
    }
}

// While a large directory is read, the list window shows "Reading:". The
// entries are links to nothing named like archives, each of which must be
// looked at and none of which is listed; the terminal is traced, which
// makes every system call slow, so that the read lasts well beyond 50 ms.
TEST(ScreenStays, ALongDirectoryReadShowsReading) {
    if (!TmuxSession::TerminalTraceAvailable()) GTEST_SKIP() << "strace cannot trace here";
    CourseDirectory dir;
    for (const char* name : {"ABBEY", "BIRCH"}) std::ofstream(dir / (std::string(name) + ".ZIP")) << "";
    char name[16];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(name, sizeof name, "L%07d.ZIP", i);
        ASSERT_EQ(symlink("nowhere", (dir / name).c_str()), 0);
    }
    SessionOptions options = play::MenuOptions(dir.Path());
    options.traceTerminal = true;
    options.timeout = std::chrono::milliseconds(30000);
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitFor(RowContains(3, "Reading:"))) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().TrimmedRow(1), std::string(30, ' ') + "FWY Course Menu 5.0");
    ASSERT_TRUE(session.WaitFor(play::ListShows("birch"))) << session.LastScreen().Dump();
    EXPECT_NE(session.LastScreen().Row(3).find("Courses:"), std::string::npos);
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForExit());
}

// A SIGTERM while a game runs goes to the game; the menu waits for it and
// ends with 143, the unpacked course left as it lies.
TEST(ScreenStays, ASigtermDuringTheGameGoesToTheGame) {
    CourseDirectory dir;
    dir.WriteArchive("ABBEY");
    const std::string archive = dir.Read("ABBEY.ZIP");
    ScriptDirectory scripts;
    const std::string mark = scripts.Path() + "/got-term";
    scripts.Write("GOLF.EXE", "trap 'echo term > \"" + mark + "\"; exit 143' TERM\n"
                              "echo 'game running'\n"
                              "while :; do sleep 0.02; done");

    TmuxSession session(play::MenuOptions(dir.Path(), scripts.Path()));
    ASSERT_TRUE(session.WaitFor(play::ListShows("abbey"))) << session.LastScreen().Dump();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(ScreenContains("game running"))) << session.LastScreen().Dump();
    ASSERT_EQ(session.SignalProcess("FWYMenu", SIGTERM), 1);
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 143);
    EXPECT_TRUE(std::filesystem::exists(mark)) << "the game was not told";
    EXPECT_EQ(session.SignalProcess("GOLF.EXE", 0), 0) << "the game is still running";
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ABBEY.FWY", "ABBEY.HOF", "ABBEY.ZIP"}));
    EXPECT_EQ(dir.Read("ABBEY.ZIP"), archive);
}

}  // namespace
