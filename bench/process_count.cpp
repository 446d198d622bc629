#include "bench/process_count.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <fstream>
#include <set>

namespace bench {
namespace {

// A new task is a thread when its thread group is another task's.
bool IsThread(pid_t tid) {
    long group = StatusNumber(tid, "Tgid:");
    return group > 0 && group != tid;
}

}  // namespace

Started CountStartedProcesses(PtyProgram& program, const std::string& keys) {
    Started result;
    const pid_t root = program.Pid();
    const long options = PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC;
    if (ptrace(PTRACE_SEIZE, root, nullptr, reinterpret_cast<void*>(options)) != 0) return result;
    std::set<pid_t> traced{root};
    const long blocks = BlocksOf(root);
    program.Send(keys);

    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        program.Read(std::chrono::microseconds(100));
        int status = 0;
        pid_t pid = waitpid(-1, &status, __WALL | WNOHANG);
        if (pid > 0) {
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                traced.erase(pid);
                if (pid == root) break;
                continue;
            }
            if (!WIFSTOPPED(status)) continue;
            traced.insert(pid);
            int event = status >> 16;
            int signal = WSTOPSIG(status);
            int deliver = 0;
            if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK || event == PTRACE_EVENT_CLONE) {
                unsigned long child = 0;
                ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &child);
                if (!IsThread(static_cast<pid_t>(child))) ++result.processes;
                traced.insert(static_cast<pid_t>(child));
            } else if (event == PTRACE_EVENT_EXEC) {
                ++result.programs;
            } else if (event == 0) {
                deliver = signal;  // a signal on its way to the process: pass it on
            }
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
            continue;
        }
        if (traced.size() == 1 && BlocksOf(root) > blocks && ActivityOf(root) == Activity::KeyWait) {
            result.ok = true;
            break;
        }
    }
    return result;
}

}  // namespace bench
