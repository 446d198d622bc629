#include "tools/pkunpak/member_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix_files/dos_names.h"
#include "tools/pkunpak/arc_decoder.h"

namespace pkunpak {

namespace {

// The temporary file being written, for the signal handler. Its name starts
// with a dot, so it is never a valid DOS name: the menu's directory
// searches do not see it.
char TemporaryName[] = ".pkunpak-XXXXXX";
volatile sig_atomic_t TemporaryExists = 0;

void OnSignal(int signal) {
    if (TemporaryExists) unlink(TemporaryName);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Creates the temporary file with the signals held, so that one arriving
// in between cannot leave it behind unnoticed.
int CreateTemporary() {
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    std::memcpy(TemporaryName + sizeof TemporaryName - 7, "XXXXXX", 6);
    int fd = mkstemp(TemporaryName);
    if (fd >= 0) TemporaryExists = 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return fd;
}

void RemoveTemporary() {
    unlink(TemporaryName);
    TemporaryExists = 0;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

// The mode a newly created file gets: read and write for all, less the umask.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string ErrnoText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::vector<std::string> ListDirectory() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string FindEntry(const std::vector<std::string>& names, std::string_view wanted) {
    for (const std::string& name : names)
        if (name == wanted) return name;
    for (const std::string& name : names)
        if (dosnames::SameName(name, wanted)) return name;
    return {};
}

bool UnpackMember(const arc::MemberHeader& header, std::span<const uint8_t> packed, std::string& error) {
    int fd = CreateTemporary();
    if (fd < 0) {
        error = ErrnoText("cannot create a temporary file", errno);
        return false;
    }
    int writeError = 0;
    arc::Sink sink = [&](std::span<const uint8_t> bytes) {
        if (WriteAll(fd, bytes)) return true;
        writeError = errno;
        return false;
    };
    arc::Status status = arc::DecodeMember(header, packed, sink);
    if (status == arc::Status::Ok) {
        if (header.date != 0 || header.time != 0) {
            time_t when = dosnames::UnpackTime((static_cast<uint32_t>(header.date) << 16) | header.time);
            if (when != static_cast<time_t>(-1)) {
                timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
                futimens(fd, times);
            }
        }
        if (fchmod(fd, NewFileMode()) != 0 || fsync(fd) != 0) writeError = errno;
    }
    if (close(fd) != 0 && writeError == 0) writeError = errno;
    if (status == arc::Status::Ok && writeError != 0) status = arc::Status::WriteFailed;

    if (status != arc::Status::Ok) {
        RemoveTemporary();
        error = status == arc::Status::WriteFailed && writeError != 0 ? ErrnoText("cannot write", writeError)
                                                                       : arc::StatusText(status);
        return false;
    }

    // A DOS program sees one file whatever the case of its name: replace
    // that one. A symbolic link there is replaced, never followed.
    std::string target = FindEntry(ListDirectory(), header.name);
    if (target.empty()) target = header.name;
    if (rename(TemporaryName, target.c_str()) != 0) {
        int renameError = errno;
        RemoveTemporary();
        error = ErrnoText(("cannot create " + target).c_str(), renameError);
        return false;
    }
    TemporaryExists = 0;
    return true;
}

void RemoveTemporaryOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, OnSignal);
}

bool SyncDirectory() {
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace pkunpak
