// A program run on a pseudo terminal that the bench owns: every byte the
// program writes is read from the master side with the time it arrived,
// keys are typed into it, and /proc tells what the program is waiting for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct ProgramOptions {
    std::string program;                        // path of the executable
    std::vector<std::string> arguments;         // after argv[0]
    std::map<std::string, std::string> environment;  // the whole environment
    std::string directory;                      // the working directory
    int rows = 25, columns = 80;
};

// What a process is doing, from /proc/PID/syscall and /proc/PID/stat.
enum class Activity {
    Running,     // on a CPU or about to be
    KeyWait,     // blocked in poll() with no timeout, or in read() of the terminal: waiting for a key
    TimedPoll,   // blocked in poll() with a timeout (the Escape wait)
    ChildWait,   // blocked in wait4() / waitid(): a child program runs
    OtherWait,   // blocked in any other call
    Gone,        // ended (or a zombie)
};

Activity ActivityOf(pid_t pid);

// Resident memory of a process in KiB, from /proc/PID/status.
struct Memory {
    long peak = 0;       // VmHWM
    long resident = 0;   // VmRSS
    long anonymous = 0;  // RssAnon
};
std::optional<Memory> MemoryOf(pid_t pid);

// The CPU time (user + system) a process has used so far, in nanoseconds;
// -1 when it cannot be read.
long long CpuTimeOf(pid_t pid);

// A number from /proc/PID/status ("Tgid:", "TracerPid:", ...); -1 when
// it cannot be read.
long StatusNumber(pid_t pid, const std::string& key);

// How often the process has blocked so far (voluntary context switches).
long BlocksOf(pid_t pid);

// The descendants of a process, each with its command name.
std::vector<std::pair<pid_t, std::string>> DescendantsOf(pid_t pid);

// The process of a tree (root and its descendants) that waits for a key
// while none of the others runs; -1 when there is none.
pid_t KeyWaiter(pid_t root);

class PtyProgram {
public:
    // Starts the program; Started() is the moment just before fork().
    explicit PtyProgram(const ProgramOptions& options);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t Pid() const { return pid_; }
    Clock::time_point Started() const { return started_; }

    // Types bytes at the program. A wait for a key that follows counts
    // only once the program has woken up after this.
    void Send(const std::string& bytes);

    // Reads what has arrived, waiting up to timeout for the first bytes.
    // Answers the number of bytes read.
    size_t Read(std::chrono::microseconds timeout);

    // Reads until the program, or a program it started, is waiting for a
    // key (blocked in poll() without a timeout) and no more output comes:
    // every byte it wrote before the wait has been read. False when the
    // limit passed first or the program ended.
    bool WaitForKeyWait(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Reads until the program is in the given activity (and, for KeyWait,
    // until its output is drained; with drain false, only what has arrived
    // by then is read).
    bool WaitFor(Activity activity, std::chrono::milliseconds limit = std::chrono::seconds(10), bool drain = true);

    // Reads until the program has ended; answers its wait status.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));

    size_t BytesRead() const { return output_.size(); }
    const std::string& Output() const { return output_; }
    // When the last byte so far arrived (Started() if none has).
    Clock::time_point LastArrival() const { return lastArrival_; }

private:
    void Drain();  // reads what is there now, without waiting

    pid_t pid_ = -1;
    int master_ = -1;
    Clock::time_point started_;
    Clock::time_point lastArrival_;
    std::string output_;
    std::optional<int> status_;
    pid_t waiterAtSend_ = -1;
    long blocksAtSend_ = -1;
};

}  // namespace bench
