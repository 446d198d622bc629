#include "bench/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

char StateOf(pid_t pid) {
    std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size()) return 'X';
    return stat[paren + 2];
}

}  // namespace

Activity ActivityOf(pid_t pid) {
    char state = StateOf(pid);
    if (state == 'X' || state == 'Z') return Activity::Gone;
    if (state == 'R') return Activity::Running;
    std::string line = ReadSmallFile("/proc/" + std::to_string(pid) + "/syscall");
    if (line.empty()) return Activity::Gone;
    if (line.rfind("running", 0) == 0) return Activity::Running;
    std::istringstream in(line);
    long number = -1;
    in >> number;
    unsigned long long args[6] = {};
    for (auto& a : args) in >> std::hex >> a;
    switch (number) {
#ifdef SYS_poll
        case SYS_poll:
            return static_cast<int>(args[2]) < 0 ? Activity::KeyWait : Activity::TimedPoll;
#endif
        case SYS_ppoll:
            return args[2] == 0 ? Activity::KeyWait : Activity::TimedPoll;
        case SYS_wait4:
        case SYS_waitid:
            return Activity::ChildWait;
        case SYS_read: {
            // A read of the terminal itself (curses programs such as
            // dialog wait for a key so) is a wait for a key too.
            char target[64];
            std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(args[0]);
            ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind("/dev/pts/", 0) == 0) return Activity::KeyWait;
            return Activity::OtherWait;
        }
        default:
            return Activity::OtherWait;
    }
}

std::optional<Memory> MemoryOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    if (!in) return std::nullopt;
    Memory m;
    std::string key;
    bool any = false;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> m.peak;
            any = true;
        } else if (key == "VmRSS:") {
            in >> m.resident;
        } else if (key == "RssAnon:") {
            in >> m.anonymous;
        }
        in.ignore(1 << 16, '\n');
    }
    if (!any) return std::nullopt;
    return m;
}

long long CpuTimeOf(pid_t pid) {
    clockid_t clock;
    if (clock_getcpuclockid(pid, &clock) != 0) return -1;
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long StatusNumber(pid_t pid, const std::string& wanted) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == wanted) {
            long n = -1;
            in >> n;
            return n;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

long BlocksOf(pid_t pid) { return StatusNumber(pid, "voluntary_ctxt_switches:"); }

std::vector<std::pair<pid_t, std::string>> DescendantsOf(pid_t pid) {
    std::vector<std::pair<pid_t, std::string>> found;
    std::vector<pid_t> pending{pid};
    while (!pending.empty()) {
        pid_t p = pending.back();
        pending.pop_back();
        std::ifstream children("/proc/" + std::to_string(p) + "/task/" + std::to_string(p) + "/children");
        for (pid_t child; children >> child;) {
            std::string comm = ReadSmallFile("/proc/" + std::to_string(child) + "/comm");
            if (!comm.empty() && comm.back() == '\n') comm.pop_back();
            found.emplace_back(child, comm);
            pending.push_back(child);
        }
    }
    return found;
}

pid_t KeyWaiter(pid_t root) {
    pid_t waiter = -1;
    std::vector<pid_t> tree{root};
    for (const auto& [pid, name] : DescendantsOf(root)) tree.push_back(pid);
    for (pid_t pid : tree) {
        Activity a = ActivityOf(pid);
        if (a == Activity::Running) return -1;
        if (a == Activity::KeyWait) waiter = pid;
    }
    return waiter;
}

PtyProgram::PtyProgram(const ProgramOptions& options) {
    // Everything the child needs is made before fork(): it only calls
    // async-signal-safe functions afterwards.
    std::vector<std::string> argStrings{options.program};
    argStrings.insert(argStrings.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : options.environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // Cooked modes as a login terminal has them; the program sets its own.
    termios modes{};
    modes.c_iflag = ICRNL | IXON | IUTF8;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD | B38400;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    const cc_t defaults[] = {3, 28, 127, 21, 4, 0, 1, 0, 17, 19, 26, 0, 18, 15, 23, 22};
    for (size_t i = 0; i < sizeof defaults && i < NCCS; ++i) modes.c_cc[i] = defaults[i];
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);

    started_ = Clock::now();
    lastArrival_ = started_;
    pid_ = forkpty(&master_, nullptr, &modes, &size);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyProgram::Send(const std::string& bytes) {
    waiterAtSend_ = KeyWaiter(pid_);
    blocksAtSend_ = BlocksOf(waiterAtSend_ > 0 ? waiterAtSend_ : pid_);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
        }
    }
}

void PtyProgram::Drain() {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            lastArrival_ = Clock::now();
            output_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // EAGAIN, or EIO once the program has closed the terminal
    }
}

size_t PtyProgram::Read(std::chrono::microseconds timeout) {
    size_t before = output_.size();
    pollfd p{master_, POLLIN, 0};
    timespec t{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
    if (ppoll(&p, 1, &t, nullptr) > 0) Drain();
    return output_.size() - before;
}

bool PtyProgram::WaitFor(Activity activity, std::chrono::milliseconds limit, bool drain) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        Read(std::chrono::microseconds(drain ? 200 : 0));
        Activity now = ActivityOf(pid_);
        if (now == Activity::Gone) return activity == Activity::Gone;
        if (activity != Activity::KeyWait) {
            if (now == activity) return true;
            continue;
        }
        // The wait for a key may be the program's or a descendant's (a
        // script's dialog): one of them waits, none runs, and the waiter is
        // a new one or has been woken by the keys since.
        pid_t waiter = KeyWaiter(pid_);
        if (waiter < 0) continue;
        if (waiter == waiterAtSend_ && BlocksOf(waiter) <= blocksAtSend_) continue;
        if (!drain) return true;
        // The program wrote everything before it began to wait; what it
        // wrote may still be on its way through the terminal: read until
        // the terminal stays quiet for a moment, and check that the
        // program is still waiting.
        while (Read(std::chrono::microseconds(1500)) > 0) {
        }
        if (KeyWaiter(pid_) == waiter) return true;
    }
    return false;
}

bool PtyProgram::WaitForKeyWait(std::chrono::milliseconds limit) { return WaitFor(Activity::KeyWait, limit); }

std::optional<int> PtyProgram::WaitForExit(std::chrono::milliseconds limit) {
    if (status_) return status_;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        Read(std::chrono::microseconds(500));
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            Read(std::chrono::microseconds(0));
            status_ = status;
            return status_;
        }
    }
    return std::nullopt;
}

}  // namespace bench
