// Terminal modes and signal handling of the real console.
#include "platform/posix/terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/child_termination.h"
#include "platform/posix/console_state.h"
#include "platform/posix/directory_lock.h"
#include "platform/posix/stop_self.h"
#include "platform/presenter/format_decimal.h"

namespace console {
namespace {

constexpr int Handled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int HandledCount = sizeof Handled / sizeof Handled[0];

constexpr int OutputFd = 1;
int inputFd = 0;
int modesFd = -1;  // the terminal whose modes are set; -1 when there is none
termios savedModes, rawModes;
struct sigaction savedActions[HandledCount];
sigset_t savedMask, handledSet;
bool saved = false;
int wakePipe[2] = {-1, -1};

volatile sig_atomic_t owned = 0;  // the program's modes are in force
// The handlers are installed once, at the first EnterProgramMode, and stay
// for the program's whole run: around a child they act as the dispositions
// the child's run asks for, so that no disposition changes for a child.
bool installed = false;
volatile sig_atomic_t givenToChild = 0;  // between LeaveProgramMode(true) and EnterProgramMode
volatile sig_atomic_t childRunning = 0;  // RunProgram waits for a child
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t repaintPending = 0;

// While WriteAll writes, a handler that would write to the terminal only
// notes its signal, so that nothing lands in the middle of a sequence;
// WriteAll runs it when the write is done. (Blocking the signals around
// every write would cost two system calls a present.)
volatile sig_atomic_t writing = 0;
// Autowrap off is owed to the terminal: sent with the next bytes written,
// in the same system call (each write to a terminal costs the kernel a
// wake-up of its own), since nothing reaches the screen before them.
volatile sig_atomic_t wrapOffOwed = 0;
volatile sig_atomic_t deferred = 0;  // a bit for each signal of Handled

int IndexOf(int signal) {
    for (int i = 0; i < HandledCount; ++i)
        if (Handled[i] == signal) return i;
    return -1;
}

bool Defer(int signal) {
    if (!writing) return false;
    deferred = deferred | (1 << IndexOf(signal));
    return true;
}

// Async-signal-safe helpers.
void RawWrite(const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t w = write(OutputFd, bytes, n);
        if (w > 0) {
            bytes += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd p{OutputFd, POLLOUT, 0};
            poll(&p, 1, -1);
        } else {
            return;  // the terminal is gone
        }
    }
}

size_t Copy(char* to, const char* text) {
    size_t n = 0;
    while (text[n] != 0) {
        to[n] = text[n];
        ++n;
    }
    return n;
}

void Wake() {
    if (wakePipe[1] >= 0) {
        ssize_t ignored = write(wakePipe[1], "w", 1);
        (void)ignored;
    }
}

bool InForeground() { return modesFd >= 0 && tcgetpgrp(modesFd) == getpgrp(); }

// Gives the terminal back as found, the cursor on a fresh line below the
// screen, so that the shell's next output does not overwrite it.
void Release() {
    char bytes[64];
    size_t n = Copy(bytes, "\x1b[m");
    if (Console.Shown.Shape != CursorLook::Default) n += Copy(bytes + n, "\x1b[0 q");
    n += Copy(bytes + n, "\x1b[?25h\x1b[?7h\x1b[");
    int rows = Console.Term.Rows;
    bool below = rows > ScreenRows;
    n += FormatDecimal(bytes + n, below ? ScreenRows + 1 : (rows > 0 ? rows : 1));
    n += Copy(bytes + n, "H");
    RawWrite(bytes, n);
    if (modesFd >= 0) tcsetattr(modesFd, TCSANOW, &savedModes);
    if (!below) RawWrite("\r\n", 2);
}

// What the signal's disposition at start does (it was not ignored, or no
// handler would be installed for it): its default action, at once.
void ActAsAtStart(int signal) {
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

void OnEnd(int signal) {
    // While a child runs the program ignores interrupts, as a shell does,
    // and passes a SIGTERM on to the child; with the terminal given to
    // the child, any other signal does what it did at start.
    if ((childRunning || givenToChild) && (signal == SIGINT || signal == SIGQUIT)) return;
    if (childRunning && signal == SIGTERM) {
        PassTermination(signal);
        return;
    }
    if (givenToChild) {
        int e = errno;
        ActAsAtStart(signal);
        errno = e;
        return;
    }
    if (Defer(signal)) return;
    EndAtOnce(signal == SIGINT ? 130 : signal == SIGHUP ? 129 : 128 + signal);
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_mask = handledSet;
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void OnSuspend(int signal) {
    if (Defer(signal)) return;
    int e = errno;
    if (owned) Release();
    StopSelf();  // continued: the handler of SIGCONT has taken the terminal back
    errno = e;
}

void OnContinue(int signal) {
    // A child has the terminal: the program takes it back afterwards
    // anyway, and the child's output stays.
    if (givenToChild) return;
    if (Defer(signal)) return;
    int e = errno;
    if (owned && InForeground()) {
        tcsetattr(modesFd, TCSANOW, &rawModes);
        RawWrite("\x1b[?7l", 5);
    }
    repaintPending = 1;
    resizePending = 1;
    Wake();
    errno = e;
}

void OnResize(int) {
    if (givenToChild) return;  // the size is asked again after the child
    int e = errno;
    resizePending = 1;
    Wake();
    errno = e;
}

// Runs the handlers of the signals that came while WriteAll wrote, with
// the handled signals held off as during a handler.
void RunDeferred() {
    sigset_t old;
    sigprocmask(SIG_BLOCK, &handledSet, &old);
    while (deferred != 0) {
        for (int i = 0; i < HandledCount; ++i) {
            if ((deferred & (1 << i)) == 0) continue;
            deferred = deferred & ~(1 << i);
            int signal = Handled[i];
            if (signal == SIGTSTP) OnSuspend(signal);
            else if (signal == SIGCONT) OnContinue(signal);
            else OnEnd(signal);
        }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool IgnoredAtStart(int signal) { return savedActions[IndexOf(signal)].sa_handler == SIG_IGN; }

}  // namespace

void SaveTerminal() {
    inputFd = 0;
    modesFd = isatty(0) ? 0 : (isatty(1) ? 1 : -1);
    if (modesFd >= 0 && tcgetattr(modesFd, &savedModes) != 0) modesFd = -1;
    if (modesFd >= 0) {
        rawModes = savedModes;
        rawModes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        rawModes.c_oflag &= ~OPOST;
        rawModes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
        rawModes.c_cflag &= ~(CSIZE | PARENB);
        rawModes.c_cflag |= CS8;
        rawModes.c_cc[VMIN] = 1;
        rawModes.c_cc[VTIME] = 0;
        rawModes.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl+\ is a key, as on DOS
    }
    sigprocmask(SIG_SETMASK, nullptr, &savedMask);
    sigemptyset(&handledSet);
    for (int i = 0; i < HandledCount; ++i) {
        sigaction(Handled[i], nullptr, &savedActions[i]);
        sigaddset(&handledSet, Handled[i]);
    }
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    saved = true;
}

// A signal ignored at start whose handler the program installs all the
// same (SIGCONT, SIGWINCH): a child gets it ignored, as it was given.
bool CaughtThoughIgnored(int signal) { return (signal == SIGCONT || signal == SIGWINCH) && IgnoredAtStart(signal); }

void InstallHandlers() {
    // A signal ignored when the program was started stays ignored, as
    // shells expect of the programs they start in the background.
    constexpr int Ending[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    for (int signal : Ending)
        if (!IgnoredAtStart(signal)) Install(signal, OnEnd);
    if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, OnSuspend);
    Install(SIGCONT, OnContinue);
    Install(SIGWINCH, OnResize);
    // The status of every child is collected, though the program was
    // started with children ignored.
    struct sigaction child{};
    sigaction(SIGCHLD, nullptr, &child);
    if (child.sa_handler == SIG_IGN) {
        child.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child, nullptr);
    }
    installed = true;
}

void EnterProgramMode() {
    if (modesFd >= 0) tcsetattr(modesFd, TCSADRAIN, &rawModes);
    if (!installed) {
        InstallHandlers();
    } else {
        for (int signal : {SIGCONT, SIGWINCH})
            if (CaughtThoughIgnored(signal)) Install(signal, signal == SIGCONT ? OnContinue : OnResize);
    }
    givenToChild = 0;
    owned = 1;
    wrapOffOwed = 1;
}

void LeaveProgramMode(bool forChild) {
    owned = 0;
    // Not sent: the terminal still wraps, as it is to now.
    wrapOffOwed = 0;
    if (modesFd >= 0) tcsetattr(modesFd, TCSADRAIN, &savedModes);
    if (forChild && installed) {
        // The handlers stay; a child starts with each caught signal at its
        // default, as every program does (RunProgram's attributes reset
        // SIGINT and SIGQUIT when they were not ignored at start).
        givenToChild = 1;
        for (int signal : {SIGCONT, SIGWINCH})
            if (CaughtThoughIgnored(signal)) sigaction(signal, &savedActions[IndexOf(signal)], nullptr);
        return;
    }
    for (int i = 0; i < HandledCount; ++i) sigaction(Handled[i], &savedActions[i], nullptr);
    installed = false;
    if (forChild) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, nullptr);
        sigaction(SIGQUIT, &ignore, nullptr);
    }
}

bool HandlersInstalled() { return installed; }

void SetChildRunning(bool running) { childRunning = running ? 1 : 0; }

void WriteAll(const char* bytes, size_t n) {
    writing = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (wrapOffOwed) {
        wrapOffOwed = 0;
        static const char wrapOff[] = "\x1b[?7l";
        iovec both[2] = {{const_cast<char*>(wrapOff), 5}, {const_cast<char*>(bytes), n}};
        ssize_t w;
        do w = writev(OutputFd, both, 2);
        while (w < 0 && errno == EINTR);
        if (w < 5) {
            // Not even the sequence went (the terminal is full or gone):
            // the rest as a write of its own.
            RawWrite(wrapOff + (w > 0 ? w : 0), static_cast<size_t>(5 - (w > 0 ? w : 0)));
            w = 5;
        }
        const size_t sent = static_cast<size_t>(w) - 5;
        bytes += sent;
        n -= sent;
    }
    RawWrite(bytes, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    writing = 0;
    if (deferred != 0) RunDeferred();
}

void QueryTerminalSize(int& rows, int& columns) {
    winsize size{};
    if ((ioctl(OutputFd, TIOCGWINSZ, &size) == 0 || ioctl(inputFd, TIOCGWINSZ, &size) == 0) && size.ws_row > 0 &&
        size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    } else {
        rows = ScreenRows;
        columns = ScreenColumns;
    }
}

bool TakeResize() {
    if (!resizePending) return false;
    resizePending = 0;
    return true;
}

bool TakeRepaint() {
    if (!repaintPending) return false;
    repaintPending = 0;
    return true;
}

int WakeFd() { return wakePipe[0]; }

void DrainWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

int InputFd() { return inputFd; }

void FlushInput() {
    if (isatty(inputFd)) tcflush(inputFd, TCIFLUSH);
}

const struct sigaction* StartDisposition(int signal) {
    int i = IndexOf(signal);
    return saved && i >= 0 ? &savedActions[i] : nullptr;
}

const sigset_t* StartMask() { return saved ? &savedMask : nullptr; }

void EndAtOnce(int status) {
    if (saved) Release();
    ReleaseDirectoryLock();
    _exit(status);
}

void EndAfterChild(int status) {
    if (saved) {
        if (modesFd >= 0) tcsetattr(modesFd, TCSANOW, &savedModes);
        // The terminal shows the child's output, its cursor after the last
        // of it: the shell's prompt goes at the start of the row below.
        const char* reset = "\x1b[m\x1b[?25h\x1b[?7h\r\n";
        size_t n = 0;
        while (reset[n] != 0) ++n;
        RawWrite(reset, n);
    }
    ReleaseDirectoryLock();
    _exit(status);
}

}  // namespace console
