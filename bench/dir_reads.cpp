#include "bench/dir_reads.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {
namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DirectoryReads CountDirectoryReads(PtyProgram& program, const std::string& self, const std::string& keys,
                                   const std::string& traceFile) {
    DirectoryReads result;
    if (access("/usr/bin/strace", X_OK) != 0) {
        result.why = "strace is not installed";
        return result;
    }
    const std::string pid = std::to_string(program.Pid());
    std::vector<std::string> argv{"/usr/bin/strace", "-f", "-qq", "-e", "trace=getdents64,execve", "-o", traceFile,
                                  "-p", pid};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t tracer = -1;
    int rc = posix_spawn(&tracer, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.why = "strace could not be started";
        return result;
    }
    for (int i = 0; i < 400 && StatusNumber(program.Pid(), "TracerPid:") != tracer; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (StatusNumber(program.Pid(), "TracerPid:") != tracer) {
        kill(tracer, SIGKILL);
        waitpid(tracer, nullptr, 0);
        result.why = "strace could not attach (ptrace)";
        return result;
    }
    program.Send(keys);
    bool back = program.WaitForKeyWait(std::chrono::seconds(30));
    kill(tracer, SIGINT);  // detaches
    int status = 0;
    waitpid(tracer, &status, 0);
    if (!back) {
        result.why = "the program did not come back to its wait for a key";
        return result;
    }

    ParseTrace(traceFile, self, result);
    return result;
}

ProgramOptions UnderStrace(const ProgramOptions& options, const std::string& traceFile) {
    ProgramOptions traced = options;
    traced.program = "/usr/bin/strace";
    traced.arguments = {"-f", "-qq", "-e", "trace=getdents64,execve", "-o", traceFile, "--", options.program};
    traced.arguments.insert(traced.arguments.end(), options.arguments.begin(), options.arguments.end());
    return traced;
}

void ParseTrace(const std::string& traceFile, const std::string& self, DirectoryReads& result) {
    // Lines are "PID call(...) = result"; a call interrupted by another
    // process's line ends in "<unfinished ...>" and is completed by a
    // "<... call resumed>" line that carries the result.
    std::map<long, std::string> running;  // what each process runs
    std::map<long, std::string> pending;  // the program of an execve not yet answered
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);) {
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        long process = std::stol(line.substr(0, blank));
        // The process number is padded to a width with blanks.
        size_t call = line.find_first_not_of(' ', blank);
        if (call == std::string::npos) continue;
        std::string rest = line.substr(call);
        auto ends = [&](const std::string& tail) {
            return rest.size() >= tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (rest.rfind("execve(\"", 0) == 0) {
            pending[process] = BaseName(rest.substr(8, rest.find('"', 8) - 8));
        }
        if ((rest.rfind("execve(\"", 0) == 0 || rest.rfind("<... execve resumed>", 0) == 0) && ends("= 0")) {
            running[process] = pending[process];
            result.programs[running[process]].runs++;
        } else if (rest.find("getdents64") != std::string::npos && ends("= 0")) {
            auto known = running.find(process);
            const std::string name = known != running.end() ? known->second : self;
            result.programs[name].reads++;
            result.total++;
        }
    }
    result.ok = true;
}

}  // namespace bench
