// RunProgram: arguments from the command tail, exit statuses, programs
// that cannot start, and the signals a child gets.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/run_program.h"

namespace {

const char* Probe() { return FWY_CONSOLE_PROBE; }

std::string TempPath(const std::string& leaf) {
    return (std::filesystem::temp_directory_path() / ("fwy-run-" + std::to_string(getpid()) + "-" + leaf)).string();
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int16_t Start(const std::string& path, const std::string& tail) {
    return RunProgram(TextRef(path.c_str()), TextRef(tail.c_str()));
}

}  // namespace

TEST(SplitTailTest, WordsAtBlanks) {
    struct Case {
        std::string tail;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"abc", {"abc"}},
        {"-a abc *.HOF", {"-a", "abc", "*.HOF"}},
        {"  lead  and   trail  ", {"lead", "and", "trail"}},
        {"tab\tseparated", {"tab", "separated"}},
        {"\"quoted words\" $HOME ;|", {"\"quoted", "words\"", "$HOME", ";|"}},
    };
    for (const Case& c : cases) {
        std::string buffer = c.tail;
        char* words[16];
        size_t n = console::SplitTail(buffer.data(), words, 16);
        std::vector<std::string> got(words, words + n);
        EXPECT_EQ(got, c.words) << "[" << c.tail << "]";
    }
    std::string buffer = "a b c d";
    char* words[2];
    EXPECT_EQ(console::SplitTail(buffer.data(), words, 2), 2u);
}

TEST(RunProgramTest, ArgumentsReachTheChildAsWords) {
    std::string file = TempPath("args");
    EXPECT_EQ(Start(Probe(), "args " + file + "  -a abc   *.HOF $PATH \"x y\""), 0);
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"-a", "abc", "*.HOF", "$PATH", "\"x", "y\""}));
    std::remove(file.c_str());
}

TEST(RunProgramTest, ExitStatusOrSignal) {
    EXPECT_EQ(Start(Probe(), "exit 0"), 0);
    EXPECT_EQ(Start(Probe(), "exit 3"), 3);
    EXPECT_EQ(Start(Probe(), "exit 255"), 255);
    EXPECT_EQ(Start(Probe(), "kill 15"), 128 + SIGTERM);
    EXPECT_EQ(Start(Probe(), "kill 9"), 128 + SIGKILL);
}

TEST(RunProgramTest, ProgramsThatCannotStart) {
    EXPECT_EQ(Start("/nonexistent/PKZIP.EXE", "-a x"), ProgramNotStarted);
    EXPECT_EQ(Start(std::filesystem::temp_directory_path().string(), ""), ProgramNotStarted);
    std::string plain = TempPath("plain");
    std::ofstream(plain) << "not a program\n";
    EXPECT_EQ(Start(plain, ""), ProgramNotStarted);  // not executable
    std::filesystem::permissions(plain, std::filesystem::perms::owner_all);
    EXPECT_EQ(Start(plain, ""), ProgramNotStarted);  // executable, but no program format
    std::remove(plain.c_str());
    EXPECT_EQ(Start("", ""), ProgramNotStarted);
}

TEST(RunProgramTest, NoShellInterpretsTheTail) {
    std::string file = TempPath("noshell");
    std::string marker = TempPath("marker");
    EXPECT_EQ(Start(Probe(), "args " + file + " ; touch " + marker), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(Lines(file), (std::vector<std::string>{";", "touch", marker}));
    std::remove(file.c_str());
}

TEST(RunProgramTest, TheProgramIgnoresInterruptsWhileTheChildRunsAndTheChildDoesNot) {
    // A parent started with both at their defaults (not, say, as a shell's
    // background job, which ignores them).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    // The child interrupts its parent: the parent lives on.
    EXPECT_EQ(Start(Probe(), "interrupt-parent"), 7);
    // The child gets SIGINT and SIGQUIT at their defaults and no blocked signals.
    std::string file = TempPath("state");
    std::remove(file.c_str());
    EXPECT_EQ(Start(Probe(), "state " + file), 0);
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("INT default QUIT default"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("blocked 0"), std::string::npos) << lines[0];
    std::remove(file.c_str());
    // The parent's own dispositions are back.
    struct sigaction action{};
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST(RunProgramTest, AChildOfAParentThatIgnoresInterruptsKeepsIgnoringThem) {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_DFL);
    std::string file = TempPath("ignored");
    std::remove(file.c_str());
    EXPECT_EQ(Start(Probe(), "state " + file), 0);
    std::signal(SIGINT, SIG_DFL);
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("INT ignored QUIT default"), std::string::npos) << lines[0];
    std::remove(file.c_str());
}

TEST(RunProgramTest, StatusIsCollectedEvenWhenChildrenAreIgnored) {
    std::signal(SIGCHLD, SIG_IGN);
    EXPECT_EQ(Start(Probe(), "exit 4"), 4);
    struct sigaction action{};
    sigaction(SIGCHLD, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    std::signal(SIGCHLD, SIG_DFL);
}
