// Reading a file's bytes through DOS-style handles on POSIX: a handle is
// the file descriptor. Names are looked up exactly first and then
// regardless of case, as a DOS program sees a case-sensitive directory;
// only regular files open (a FIFO or a device never blocks the reader).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix_files/dos_names.h"
#include "platform/posix_files/find_files.h"
#include "platform/platform.h"

namespace {

int16_t ErrorCode(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return FileNotFound;
        case EMFILE:
        case ENFILE: return TooManyOpenFiles;
        case EBADF: return InvalidHandle;
        default: return AccessDenied;
    }
}

// Opens the path if it is a regular file; -1 with errno otherwise.
int OpenRegular(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    // Reads of a regular file never block; the flag only kept open() from
    // waiting on a FIFO.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int16_t OpenFile(TextRef name, int16_t& handle) {
    handle = -1;
    std::string path = dosnames::EncodeName(std::string_view(reinterpret_cast<const char*>(name.Chars), name.Length));
    if (path.empty()) return FileNotFound;
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The name as given, in upper and in lower case first: no directory read.
    int fd = -1;
    for (const std::string& form : dosnames::CaseForms(leaf)) {
        fd = OpenRegular(prefix + form);
        if (fd >= 0 || errno != ENOENT) break;
    }
    if (fd < 0 && errno == ENOENT) {
        std::string found = FindNameRegardlessOfCase(directory, leaf);
        if (found.empty()) return FileNotFound;
        fd = OpenRegular(prefix + found);
    }
    if (fd < 0) return ErrorCode(errno);
    if (fd > 0x7FFF) {
        close(fd);
        return TooManyOpenFiles;
    }
    handle = static_cast<int16_t>(fd);
    return 0;
}

int16_t SeekFile(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
    int whence = origin == FromStart ? SEEK_SET : origin == FromCurrent ? SEEK_CUR : origin == FromEnd ? SEEK_END : -1;
    if (whence < 0) return 1;  // DOS: invalid function
    // From the start the offset is unsigned, as DOS takes CX:DX there.
    off_t distance = origin == FromStart ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset;
    off_t at = lseek(handle, distance, whence);
    if (at < 0) return ErrorCode(errno);
    // DOS positions are 32 bits; a file beyond them is not seen past 4 GiB.
    position = static_cast<uint32_t>(at);
    return 0;
}

int16_t ReadFile(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    while (true) {
        ssize_t n = read(handle, buffer, count);
        if (n >= 0) {
            done = static_cast<uint16_t>(n);
            return 0;
        }
        if (errno != EINTR) return ErrorCode(errno);
    }
}

int16_t CloseFile(int16_t handle) {
    return close(handle) == 0 ? 0 : ErrorCode(errno);
}
