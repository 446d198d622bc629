// The real console on a pseudo terminal: keys read through the terminal,
// the swap around a child, and every way the program ends, each leaving
// the terminal's modes as it found them.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The probe in console mode on a fresh pseudo terminal of 80 x 25.
class ProbeOnTerminal {
public:
    explicit ProbeOnTerminal(const char* term = "xterm-256color", const char* mode = "console") {
        file_ = (std::filesystem::temp_directory_path() / ("fwy-pty-" + std::to_string(getpid()) + "-" +
                                                           std::to_string(counter_++)))
                    .string();
        std::remove(file_.c_str());
        std::remove((file_ + ".child").c_str());
        // A directory of its own: the console locks the directory it runs in,
        // and probes of tests that run at once must not meet there.
        std::filesystem::create_directory(file_ + ".dir");
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        // The modes the terminal has before the program starts: read
        // before the fork, since the program sets its own at once.
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo terminal";
            return;
        }
        tcgetattr(master_, &before_);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave) != 0) _exit(126);
            // Every signal at its default, as a terminal starts its program,
            // whatever the test inherited (a shell's background job ignores
            // SIGINT, and the probe would keep it ignored).
            for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (chdir((file_ + ".dir").c_str()) != 0) _exit(126);
            setenv("TERM", term, 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("NO_COLOR");
            execl(FWY_CONSOLE_PROBE, FWY_CONSOLE_PROBE, mode, file_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }

    ~ProbeOnTerminal() {
        if (slave_ >= 0) close(slave_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        std::remove(file_.c_str());
        std::remove((file_ + ".child").c_str());
        std::remove((file_ + ".job").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(file_ + ".dir", ignored);
    }

    void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // Reads what the program writes until the condition holds (polling,
    // up to a generous limit).
    bool Until(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            if (condition()) return true;
            Pump(20);
        }
        return condition();
    }

    bool UntilShown(const std::string& text) {
        return Until([&] { return output_.find(text) != std::string::npos; });
    }
    bool UntilKeys(size_t count) {
        return Until([&] { return Lines(file_).size() >= count; });
    }

    // Waits for the end; the exit status (128 + signal when killed).
    int Wait() {
        int status = 0;
        Until([&] {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) ended_ = true;
            return ended_;
        });
        if (!ended_) return -1;
        Pump(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool ModesRestored() {
        termios after{};
        if (tcgetattr(master_, &after) != 0) return false;
        return after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag &&
               after.c_lflag == before_.c_lflag && after.c_cflag == before_.c_cflag;
    }

    // The probe has drawn its screen and waits for keys.
    bool Ready() { return UntilShown("PROBE READY"); }

    // The program ends with the status, the terminal's modes as found.
    void ExpectEnd(int status) {
        EXPECT_EQ(Wait(), status);
        EXPECT_TRUE(ModesRestored());
    }

    // Q ends the probe with status 5.
    void Quit() {
        Type("q");
        ExpectEnd(5);
    }

    void Signal(int signal) { kill(pid_, signal); }

    void Resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
        return n;
    }

    void CloseTerminal() {
        close(master_);
        master_ = -1;
    }

    // Holds the program's output (as XOFF would: its writes wait) or lets
    // it go on.
    void HoldOutput(bool hold) {
        if (slave_ < 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        tcflow(slave_, hold ? TCOOFF : TCOON);
    }

    // The program waits in write().
    bool BlockedInWrite() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        in >> number;
        return number == 1;  // write on x86-64
    }

    // The signal has been delivered, or is held off by the program's mask.
    bool SignalTaken(int signal) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        unsigned long long pending = 0, blocked = 0;
        std::string key, value;
        while (in >> key >> value) {
            if (key == "SigPnd:" || key == "ShdPnd:") pending |= std::stoull(value, nullptr, 16);
            if (key == "SigBlk:") blocked = std::stoull(value, nullptr, 16);
        }
        unsigned long long bit = 1ULL << (signal - 1);
        return (pending & bit) == 0 || (blocked & bit) != 0;
    }

    std::vector<std::string> Keys() const { return Lines(file_); }
    std::vector<std::string> ChildState() const { return Lines(file_ + ".child"); }
    std::vector<std::string> JobReport() const { return Lines(file_ + ".job"); }
    const std::string& Output() const { return output_; }

private:
    void Pump(int timeoutMs) {
        if (master_ < 0) {
            usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return;
        }
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) > 0) {
            char buffer[8192];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) output_.append(buffer, static_cast<size_t>(n));
        }
    }

    static inline int counter_ = 0;
    std::string file_;
    int master_ = -1;
    int slave_ = -1;  // opened only to hold the output
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string output_;
};

}  // namespace

TEST(ConsoleOnTerminalTest, KeysAsDosGivesThem) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    EXPECT_NE(probe.Output().find("\x1b[?7l"), std::string::npos) << "autowrap off";
    EXPECT_EQ(probe.Output().find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
    probe.Type("\x1b[A");
    probe.Type("\xc3\xa9");  // é
    probe.Type("\r");
    probe.Type("\x1b");  // Escape alone, after the timeout
    ASSERT_TRUE(probe.UntilKeys(5));
    probe.Type("\x1b[24~m");
    ASSERT_TRUE(probe.UntilKeys(9));
    EXPECT_EQ(probe.Keys(), (std::vector<std::string>{"0", "72", "130", "13", "27", "0", "134", "109", "mode 3"}));
    probe.Quit();
    EXPECT_NE(probe.Output().rfind("\x1b[?7h"), std::string::npos);
    EXPECT_NE(probe.Output().rfind("\x1b[?25h"), std::string::npos);
}

TEST(ConsoleOnTerminalTest, CtrlCEndsTheProgramAsCtrlBreak) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.Type("\x03");
    probe.ExpectEnd(130);
    EXPECT_TRUE(probe.Keys().empty());
}

// The end leaves the cursor at column 1 under the lowest row that holds
// anything (row 1 here), or, when that is row 25, on the last row after a
// line feed that scrolls the screen up one line.
TEST(ConsoleOnTerminalTest, TheEndLeavesTheCursorUnderTheScreen) {
    {
        ProbeOnTerminal probe;
        ASSERT_TRUE(probe.Ready());
        probe.Quit();
        const std::string& out = probe.Output();
        EXPECT_NE(out.find("\x1b[2;1H\x1b[m"), std::string::npos) << "row 2, column 1";
    }
    {
        ProbeOnTerminal probe;
        ASSERT_TRUE(probe.Ready());
        probe.Type("b");
        probe.ExpectEnd(6);
        const std::string& out = probe.Output();
        size_t bottom = out.find("BOTTOM ROW");
        ASSERT_NE(bottom, std::string::npos);
        EXPECT_NE(out.find("\x1b[25;1H\n", bottom), std::string::npos) << "the last row, then a line feed";
    }
}

TEST(ConsoleOnTerminalTest, TerminationRestoresTheTerminal) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.Signal(SIGTERM);
    probe.ExpectEnd(128 + SIGTERM);
}

// A signal that comes while a present is being written is acted on once
// the present is whole: nothing is written into the middle of it.
TEST(ConsoleOnTerminalTest, ASignalDuringAWriteWaitsForItsEnd) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "reads the system call number of x86-64";
#endif
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.HoldOutput(true);
    probe.Resize(26, 80);  // the whole screen is presented again
    ASSERT_TRUE(probe.Until([&] { return probe.BlockedInWrite(); }));
    probe.Signal(SIGTERM);
    // Taken, and back in the same write once its handler has run (while
    // the handler runs, the program is not in a system call at all).
    ASSERT_TRUE(probe.Until([&] { return probe.SignalTaken(SIGTERM) && probe.BlockedInWrite(); }));
    probe.HoldOutput(false);
    probe.ExpectEnd(128 + SIGTERM);
    EXPECT_EQ(probe.Count("PROBE READY"), 2u) << "the present was written whole";
    EXPECT_EQ(probe.Count("\x1b[?7h"), 1u);
    EXPECT_GT(probe.Output().rfind("\x1b[?7h"), probe.Output().rfind("PROBE READY")) << "then the terminal given back";
}

TEST(ConsoleOnTerminalTest, AResizeRepaintsTheWholeScreen) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.Resize(30, 100);
    ASSERT_TRUE(probe.Until([&] { return probe.Count("PROBE READY") == 2; }));
    // The larger terminal is blank right of column 80 and below row 25.
    ASSERT_TRUE(probe.UntilShown("\x1b[J"));
    EXPECT_NE(probe.Output().find("\x1b[K"), std::string::npos);
    probe.Quit();
}

TEST(ConsoleOnTerminalTest, CtrlZSuspendsWithTheTerminalRestoredAndResumesRepainted) {
    ProbeOnTerminal probe("xterm-256color", "job");
    ASSERT_TRUE(probe.Ready());
    probe.Type("\x1a");
    ASSERT_TRUE(probe.Until([&] { return !probe.JobReport().empty(); }));
    EXPECT_EQ(probe.JobReport()[0], "stopped canonical 1 echo 1");
    EXPECT_EQ(probe.Count("PROBE READY"), 1u);
    probe.Type("\n");  // the shell continues the job
    ASSERT_TRUE(probe.Until([&] { return probe.Count("PROBE READY") == 2; }));
    probe.Type("x");  // raw again: read at once
    ASSERT_TRUE(probe.UntilKeys(1));
    EXPECT_EQ(probe.Keys()[0], "120");
    probe.Quit();
}

TEST(ConsoleOnTerminalTest, HangupEndsTheProgram) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.CloseTerminal();
    EXPECT_EQ(probe.Wait(), 129);
}

TEST(ConsoleOnTerminalTest, TheChildGetsTheTerminalAsFoundAndKeysAfterItAreRead) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.Ready());
    probe.Type("r");
    ASSERT_TRUE(probe.UntilKeys(2));
    auto state = probe.ChildState();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_NE(state[0].find("INT default QUIT default TSTP default blocked 0"), std::string::npos) << state[0];
    EXPECT_NE(state[0].find("canonical 1 echo 1"), std::string::npos) << state[0];
    EXPECT_EQ(probe.Keys()[1], "ran 0");
    // Back in the program's own modes: a key is read at once, unechoed.
    probe.Type("x");
    ASSERT_TRUE(probe.UntilKeys(3));
    EXPECT_EQ(probe.Keys()[2], "120");
    // The screen given to the child wraps (this child writes nothing); the
    // program's output after it begins by turning autowrap off again.
    const std::string out = probe.Output();
    const size_t given = out.find("\x1b[?7h");
    ASSERT_NE(given, std::string::npos);
    EXPECT_EQ(out.compare(given + 5, 5, "\x1b[?7l"), 0) << testing::PrintToString(out.substr(given));
    probe.Quit();
}

// The handlers stay in force around a child: they ignore its SIGINT and
// SIGQUIT to the program, and Ctrl+C after it ends the program again.
TEST(ConsoleOnTerminalTest, InterruptsWhileAChildRunsAreIgnored) {
    ProbeOnTerminal probe;
    ASSERT_TRUE(probe.UntilShown("PROBE READY"));
    probe.Type("i");
    ASSERT_TRUE(probe.UntilKeys(2));
    EXPECT_EQ(probe.Keys()[1], "ran 7");
    probe.Type("i");
    ASSERT_TRUE(probe.UntilKeys(4));
    EXPECT_EQ(probe.Keys()[3], "ran 7");
    probe.Type("\x03");
    EXPECT_EQ(probe.Wait(), 130);
    EXPECT_TRUE(probe.ModesRestored());
}

TEST(ConsoleOnTerminalTest, MonochromeWithoutColours) {
    ProbeOnTerminal probe("vt100");
    ASSERT_TRUE(probe.Ready());
    probe.Type("m");
    ASSERT_TRUE(probe.UntilKeys(2));
    EXPECT_EQ(probe.Keys()[1], "mode 7");
    probe.Quit();
}

TEST(ConsoleOnTerminalTest, EndOfInputEndsTheProgram) {
    std::string file = (std::filesystem::temp_directory_path() / ("fwy-eof-" + std::to_string(getpid()))).string();
    std::filesystem::create_directory(file + ".dir");  // the probe's own, as above
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir((file + ".dir").c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // A terminal it could use, whatever the test's own environment.
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(FWY_CONSOLE_PROBE, FWY_CONSOLE_PROBE, "console", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 129);
    EXPECT_FALSE(std::filesystem::exists(file)) << "no key was read";
    std::filesystem::remove_all(file + ".dir");
}
