// Terminal test harness: runs a program in a fresh, private tmux server on
// an 80 x 25 terminal, types keys at it and reads back what the terminal
// shows (characters, colours, cursor), how the program ended and in which
// state it left the terminal.
//
// Example:
//
//   using namespace fwy::term;
//   SessionOptions options;
//   options.program = {std::string(FWY_BIN_DIR) + "/FWYMenu"};
//   options.environment["NO_COLOR"] = "1";
//   TmuxSession session(options);
//   ASSERT_TRUE(session.WaitFor(RowContains(1, "FWY Course Menu")))
//       << session.LastScreen().Dump();
//   const Screen& screen = session.LastScreen();
//   EXPECT_EQ(screen.Text(30, 1, 21), " FWY Course Menu 5.0 ");
//   EXPECT_TRUE(screen.At(30, 1).reverse);
//   session.SendKeys({"Escape"});
//   std::optional<ExitInfo> exit = session.WaitForExit();
//   ASSERT_TRUE(exit);
//   EXPECT_EQ(exit->Status(), 0);
//   EXPECT_TRUE(exit->TerminalRestored());
//
// Rows and columns are counted from 1, as on the DOS screen. tmux captures
// only cells that were written: cells that an erase sequence (EL, ED) blanked
// with a background colour read back as blanks in the default colours.
// Every wait polls (about every 20 ms) up to a timeout; none sleeps for a
// fixed time.
//
// Two ways to run the program:
// - Direct (the default): the pane runs the program under a small wrapper
//   (fwy_pane_wrapper) that records its status and the terminal modes
//   before and after it, then keeps the pane alive, so the program's last
//   screen stays on the terminal, cursor and all, exactly as it left it.
// - Shell (SessionOptions::shell): the pane runs an interactive /bin/sh with
//   the prompt "$ "; the harness types the command line (wrapper and
//   program) at the prompt, so after the program ends the shell prints its
//   prompt where the program left the cursor.
// In both the program starts through `env -i` with only the variables of
// SessionOptions (plus TERM, LANG, LC_ALL and a default PATH), in its own
// process group as the terminal's foreground job.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fwy::term {

// Colour of a cell: an ANSI colour number (0..7 normal, 8..15 bright,
// 16..255 the 256-colour palette), DefaultColor for the terminal's default,
// or TrueColor for a 24-bit colour.
constexpr int DefaultColor = -1;
constexpr int TrueColor = -2;

// ANSI colour numbers (what the terminal shows; DOS numbers blue and red
// the other way round).
enum Ansi : int {
    AnsiBlack = 0, AnsiRed = 1, AnsiGreen = 2, AnsiYellow = 3,
    AnsiBlue = 4, AnsiMagenta = 5, AnsiCyan = 6, AnsiWhite = 7,
    AnsiBrightBlack = 8, AnsiBrightRed = 9, AnsiBrightGreen = 10, AnsiBrightYellow = 11,
    AnsiBrightBlue = 12, AnsiBrightMagenta = 13, AnsiBrightCyan = 14, AnsiBrightWhite = 15,
};

struct Cell {
    std::string ch = " ";  // one character, UTF-8
    int fg = DefaultColor;
    int bg = DefaultColor;
    bool bold = false;
    bool dim = false;
    bool italic = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool hidden = false;

    // No colour and no attribute at all.
    bool Plain() const;
    // The foreground is bright colour n (8..15), given either as the bright
    // code or as bold with the normal colour n - 8.
    bool BrightForeground(int n) const;
    // e.g. "fg=15 bg=1 bold" (for failure messages).
    std::string Describe() const;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::vector<Cell>> cells;  // cells[y - 1][x - 1]
    int cursorX = 1;                       // from 1
    int cursorY = 1;                       // from 1
    bool cursorVisible = true;

    const Cell& At(int x, int y) const;
    // Row y as UTF-8, all width characters (trailing blanks kept).
    std::string Row(int y) const;
    // count characters (code points) of row y from column x.
    std::string Text(int x, int y, int count) const;
    // Row y without trailing blanks.
    std::string TrimmedRow(int y) const;
    // The whole screen as text, rows numbered, plus the cursor (for
    // failure messages).
    std::string Dump() const;
    bool operator==(const Screen&) const = default;
};

// Parses the output of `tmux capture-pane -p -e` (characters and SGR
// sequences; attributes carry over from line to line) into cells.
std::vector<std::vector<Cell>> ParseCapture(const std::string& captured, int width, int height);

// Number of Unicode code points in a UTF-8 string.
std::size_t CodePoints(const std::string& utf8);

// The terminal modes as the wrapper read them (tcgetattr flags).
struct TerminalModes {
    unsigned long iflag = 0, oflag = 0, cflag = 0, lflag = 0;
    bool Echo() const;
    bool Canonical() const;
    bool Signals() const;  // ISIG
    std::string Describe() const;
    bool operator==(const TerminalModes&) const = default;
};

struct ExitInfo {
    bool signaled = false;
    int code = 0;    // exit code when !signaled
    int signal = 0;  // terminating signal when signaled
    std::optional<TerminalModes> before;  // as the program found the terminal
    std::optional<TerminalModes> after;   // as it left it (none after a hang-up)

    // The status as a shell reports it: the exit code, or 128 + the signal.
    int Status() const;
    // The program put back the modes it found.
    bool TerminalRestored() const;
    std::string Describe() const;
};

struct SessionOptions {
    // The program and its arguments. An empty program gives an interactive
    // /bin/sh with no program typed (for harness use).
    std::vector<std::string> program;
    // Environment of the program, on top of TERM, LANG and LC_ALL below.
    // PATH defaults to FWY_BIN_DIR when not given here.
    std::map<std::string, std::string> environment;
    std::string term = "tmux-256color";
    std::string locale = "C.UTF-8";
    // Working directory; empty: a fresh temporary directory, removed with
    // the session.
    std::string directory;
    int width = 80;
    int height = 25;
    bool shell = false;
    // Run the program under `strace` and log what it reads from and writes
    // to the terminal (see TerminalTrace). Needs strace and ptrace.
    bool traceTerminal = false;
    std::chrono::milliseconds timeout{10000};
};

using ScreenPredicate = std::function<bool(const Screen&)>;

// Common predicates.
ScreenPredicate RowContains(int y, const std::string& text);
ScreenPredicate RowStartsWith(int y, const std::string& text);
ScreenPredicate ScreenContains(const std::string& text);
// The first row (from 1) whose text holds `text`, or 0.
int RowWith(const Screen& screen, const std::string& text);

// One read or write of the traced program on the terminal.
struct TerminalIo {
    bool write = false;
    std::size_t bytes = 0;  // bytes transferred (the call's result)
    std::string data;       // the first bytes of the transfer
};

class TmuxSession {
public:
    // Starts the server and the program (in shell mode: the shell, then
    // waits for its prompt and types the command). Throws std::runtime_error
    // when tmux cannot be started.
    explicit TmuxSession(SessionOptions options);
    // Kills the server and every process left in the pane's session, and
    // removes the temporary directories.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The program's working directory.
    const std::string& Directory() const { return directory_; }

    // tmux key names ("Down", "PageDown", "Escape", "Enter", "C-c", "F1").
    void SendKeys(const std::vector<std::string>& keys);
    // Literal text, typed as is.
    void SendText(const std::string& text);

    // Captures the screen now.
    Screen Capture();
    // Polls until the predicate holds on a screen that then stays unchanged
    // over three polls; false on timeout. LastScreen() is the last capture.
    bool WaitFor(const ScreenPredicate& predicate);
    bool WaitFor(const ScreenPredicate& predicate, std::chrono::milliseconds timeout);
    // Polls until the screen stays unchanged over three polls.
    bool WaitStable();
    const Screen& LastScreen() const { return last_; }

    // Polls until the program has ended; empty on timeout.
    std::optional<ExitInfo> WaitForExit();
    std::optional<ExitInfo> WaitForExit(std::chrono::milliseconds timeout);
    // The program's ending, if it has ended.
    std::optional<ExitInfo> Exit() const;

    // Closes the terminal: the tmux server goes away and the pane's terminal
    // hangs up, so the program's reads see the end of input. With
    // Hangup::Signal the program's processes also get SIGHUP, as a shell
    // passes it on to its jobs when its terminal window is closed; with
    // Hangup::InputOnly they only lose the terminal. The status can still be
    // read with WaitForExit.
    enum class Hangup { Signal, InputOnly };
    void CloseTerminal(Hangup hangup = Hangup::Signal);
    // Sends a signal to every process of the pane's session whose name
    // (/proc comm) is name; answers how many were signalled.
    int SignalProcess(const std::string& name, int signal);

    // Job control: waits until the program has stopped (Ctrl+Z) and gives
    // the terminal modes at that moment; Resume continues it as "fg" does.
    std::optional<TerminalModes> WaitForStopped();
    void Resume();

    // With traceTerminal: the program's reads and writes on the terminal so
    // far, in order.
    std::vector<TerminalIo> TerminalTrace() const;
    // strace is installed and may trace here.
    static bool TerminalTraceAvailable();

private:
    std::vector<std::string> Tmux(std::vector<std::string> arguments, bool check = true);
    std::vector<std::string> ProgramCommand() const;
    std::string ShellCommandLine() const;
    std::vector<int> SessionProcesses() const;

    SessionOptions options_;
    std::string privateDir_;  // socket, status file, trace
    std::string directory_;
    bool ownDirectory_ = false;
    std::string socket_;
    std::string statusFile_;
    std::string traceFile_;
    int panePid_ = 0;
    int serverPid_ = 0;
    bool serverAlive_ = false;
    Screen last_;
};

}  // namespace fwy::term
