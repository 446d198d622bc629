// The harness itself, against small shell programs whose output is known.
#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

#include "tests/harness/tmux_harness.h"

using namespace fwy::term;

namespace {

SessionOptions Sh(const std::string& script) {
    SessionOptions options;
    options.program = {"/bin/sh", "-c", script};
    options.environment["PATH"] = "/usr/bin:/bin";
    return options;
}

}  // namespace

TEST(CaptureParsing, AttributesCarryAcrossCellsAndLines) {
    // As tmux writes a capture: attributes persist until changed, also over
    // the end of a line; "0;4" resets and sets in one sequence.
    const std::string captured =
        "\x1b[97m\x1b[41mAB\x1b[37m\x1b[40m\xe2\x96\x91\x1b[1m\x1b[41mX\x1b[0;4mU\x1b[7mR\n"
        "\x1b[0m\x1b[38;5;200mZ\x1b[39m \x1b[44m \x1b[49m\x1b[22;24;27mq\n";
    auto cells = ParseCapture(captured, 6, 3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0][0].fg, AnsiBrightWhite);
    EXPECT_EQ(cells[0][1].bg, AnsiRed);
    EXPECT_EQ(cells[0][2].ch, "\xe2\x96\x91");
    EXPECT_EQ(cells[0][2].fg, AnsiWhite);
    EXPECT_EQ(cells[0][2].bg, AnsiBlack);
    EXPECT_TRUE(cells[0][3].bold);
    EXPECT_TRUE(cells[0][3].BrightForeground(AnsiBrightWhite));
    EXPECT_TRUE(cells[0][4].underline);
    EXPECT_EQ(cells[0][4].fg, DefaultColor);
    EXPECT_FALSE(cells[0][4].bold);
    EXPECT_TRUE(cells[0][5].underline && cells[0][5].reverse);
    EXPECT_EQ(cells[1][0].fg, 200);
    EXPECT_FALSE(cells[1][0].reverse);
    EXPECT_EQ(cells[1][2].bg, AnsiBlue);
    EXPECT_TRUE(cells[1][3].Plain());
    EXPECT_TRUE(cells[1][5].Plain()) << "a short line is padded with default blanks";
    EXPECT_TRUE(cells[2][0].Plain());
}

TEST(CaptureParsing, ColumnsCountCharactersNotBytes) {
    Screen screen;
    screen.width = 5;
    screen.height = 1;
    screen.cells = ParseCapture("\xe2\x97\x84\xe2\x94\x80\xe2\x94\x98:S\n", 5, 1);
    EXPECT_EQ(screen.Text(4, 1, 2), ":S");
    EXPECT_EQ(screen.Text(1, 1, 3), "\xe2\x97\x84\xe2\x94\x80\xe2\x94\x98");
    EXPECT_EQ(CodePoints(screen.Row(1)), 5u);
}

TEST(TmuxSessionTest, ScreenColoursCursorAndExitStatus) {
    TmuxSession session(Sh("printf '\\033[2J\\033[H\\033[97;41mTITLE\\033[0m\\n"
                           "\\033[3;5H\\342\\226\\221\\033[4;1H'; read line; exit 3"));
    ASSERT_TRUE(session.WaitFor(RowStartsWith(1, "TITLE"))) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.width, 80);
    EXPECT_EQ(screen.height, 25);
    EXPECT_EQ(screen.At(1, 1).fg, AnsiBrightWhite);
    EXPECT_EQ(screen.At(5, 1).bg, AnsiRed);
    EXPECT_TRUE(screen.At(6, 1).Plain());
    EXPECT_EQ(screen.Text(5, 3, 1), "\xe2\x96\x91");
    EXPECT_EQ(screen.cursorX, 1);
    EXPECT_EQ(screen.cursorY, 4);
    EXPECT_FALSE(session.Exit());
    session.SendKeys({"Enter"});
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->signaled);
    EXPECT_EQ(exit->Status(), 3);
    EXPECT_TRUE(exit->TerminalRestored()) << exit->Describe();
    EXPECT_TRUE(exit->after->Echo() && exit->after->Canonical());
    // The last screen stays on the terminal after the end.
    EXPECT_EQ(session.Capture().TrimmedRow(1), "TITLE");
}

TEST(TmuxSessionTest, ModesLeftChangedAreSeen) {
    TmuxSession session(Sh("stty raw -echo; exit 0"));
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->TerminalRestored());
    ASSERT_TRUE(exit->before && exit->after);
    EXPECT_TRUE(exit->before->Echo());
    EXPECT_FALSE(exit->after->Echo());
    EXPECT_FALSE(exit->after->Canonical());
}

TEST(TmuxSessionTest, EnvironmentHoldsOnlyWhatIsGiven) {
    SessionOptions options;
    options.program = {"/usr/bin/env"};
    options.environment["FOO"] = "bar";
    options.term = "screen";
    // Wide enough for the default PATH on one row, wherever the build is.
    options.width = std::max(80, static_cast<int>(sizeof("PATH=" FWY_BIN_DIR)));
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    const Screen& screen = session.LastScreen();
    std::vector<std::string> rows;
    for (int y = 1; y <= screen.height; ++y)
        if (!screen.TrimmedRow(y).empty()) rows.push_back(screen.TrimmedRow(y));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"FOO=bar", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                              "PATH=" FWY_BIN_DIR, "TERM=screen"}))
        << screen.Dump();
}

TEST(TmuxSessionTest, ShellModePromptFollowsTheProgram) {
    SessionOptions options = Sh("printf '\\033[2J\\033[Hone\\ntwo\\n'");
    options.shell = true;
    TmuxSession session(options);
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 0);
    ASSERT_TRUE(session.WaitFor(RowStartsWith(3, "$ "))) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().TrimmedRow(1), "one");
    EXPECT_EQ(session.LastScreen().cursorX, 3);
    EXPECT_EQ(session.LastScreen().cursorY, 3);
}

TEST(TmuxSessionTest, ClosingTheTerminalHangsUpTheProgram) {
    TmuxSession session(Sh("printf ready; exec sleep 30"));
    ASSERT_TRUE(session.WaitFor(RowStartsWith(1, "ready")));
    session.CloseTerminal();
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->signaled);
    EXPECT_EQ(exit->Status(), 128 + SIGHUP);
    EXPECT_FALSE(exit->after) << "the terminal is gone";
}

TEST(TmuxSessionTest, ClosingTheTerminalEndsTheInput) {
    TmuxSession session(Sh("trap '' HUP; printf ready; read line; exit 7"));
    ASSERT_TRUE(session.WaitFor(RowStartsWith(1, "ready")));
    session.CloseTerminal(TmuxSession::Hangup::InputOnly);
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 7);
}

TEST(TmuxSessionTest, SignalsAProcessByName) {
    TmuxSession session(Sh("printf ready; exec sleep 30"));
    ASSERT_TRUE(session.WaitFor(RowStartsWith(1, "ready")));
    EXPECT_EQ(session.SignalProcess("sleep", SIGKILL), 1);
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 128 + SIGKILL);
}

TEST(TmuxSessionTest, StopAndResume) {
    TmuxSession session(Sh("stty -echo; kill -TSTP $$; printf resumed; read x; stty echo"));
    auto modes = session.WaitForStopped();
    ASSERT_TRUE(modes);
    EXPECT_FALSE(modes->Echo());
    session.Resume();
    ASSERT_TRUE(session.WaitFor(RowStartsWith(1, "resumed"))) << session.LastScreen().Dump();
    session.SendKeys({"Enter"});
    auto exit = session.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 0);
    EXPECT_TRUE(exit->TerminalRestored()) << exit->Describe();
}
