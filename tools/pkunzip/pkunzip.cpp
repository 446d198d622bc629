// PKUNZIP.EXE NAME
//
// Unpacks every file entry of NAME.ZIP (found regardless of case; ".ZIP"
// added when NAME has no extension) into the current directory under its
// base name, replacing a file of that name regardless of case. Each file is
// written to a temporary file here, checked against its CRC, given the
// entry's date and time and only then renamed into place, so a damaged
// entry leaves nothing behind. Entries that could write elsewhere or that
// are not plain files (absolute paths, drives, "..", names DOS can't hold,
// symbolic links, devices) are skipped with a message; directory entries
// are ignored. Exit status 0 only when every file entry was unpacked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "tools/common/directory.h"

namespace {

constexpr char kTempPrefix[] = ".PKUNZIP.";

enum class Kind { File, Directory, Unsafe };

struct Entry {
    Kind kind = Kind::File;
    std::string base;    // the name it is unpacked under
    std::string reason;  // why it is skipped
};

bool IsArchiveCandidate(const std::string& name, const std::string& dir) {
    return tools::IsRegularFile(dir == "." ? name : dir + "/" + name, true);
}

// A name this directory may replace: anything but a directory.
bool IsReplaceable(const std::string& name, const std::string&) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Entry Classify(zip_t* za, zip_uint64_t index, const std::string& stored) {
    Entry e;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
        if (opsys == ZIP_OPSYS_UNIX) {
            unsigned type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR) return {Kind::Directory, {}, {}};
            if (type == S_IFLNK) return {Kind::Unsafe, {}, "symbolic link"};
            if (type != 0 && type != S_IFREG) return {Kind::Unsafe, {}, "device or special file"};
        }
        if ((attributes & 0x10) != 0) return {Kind::Directory, {}, {}};  // DOS directory attribute
        if ((attributes & 0x08) != 0) return {Kind::Unsafe, {}, "volume label"};
    }
    // Both separators count: archives made on DOS use backslashes.
    std::string path = stored;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.back() == '/') return {Kind::Directory, {}, {}};
    if (path.empty()) return {Kind::Unsafe, {}, "empty name"};
    if (path.front() == '/') return {Kind::Unsafe, {}, "absolute path"};
    if (path.size() >= 2 && path[1] == ':') return {Kind::Unsafe, {}, "drive in path"};
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return {Kind::Unsafe, {}, "parent directory in path"};
        start = end + 1;
    }
    e.base = tools::BaseOf(path);
    if (!dosnames::IsDosName(e.base)) return {Kind::Unsafe, {}, "not a valid DOS file name"};
    return e;
}

// Writes the entry to a temporary file, checks it and renames it into
// place. Returns an empty text on success, else what went wrong.
std::string Unpack(zip_t* za, zip_uint64_t index, const zip_stat_t& st, const std::string& base,
                   std::vector<std::string>& names) {
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return "encrypted";
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (zf == nullptr) return zip_strerror(za);

    std::string temp = std::string(kTempPrefix) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        zip_fclose(zf);
        return std::string("can't create a file: ") + std::strerror(errno);
    }
    std::string failure;
    zip_uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        zip_int64_t got = zip_fread(zf, buffer.data(), buffer.size());
        if (got < 0) {
            failure = zip_file_strerror(zf);
            break;
        }
        if (got == 0) break;
        total += static_cast<zip_uint64_t>(got);
        for (zip_int64_t done = 0; done < got;) {
            ssize_t w = write(fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                failure = std::string("write error: ") + std::strerror(errno);
                break;
            }
            done += w;
        }
        if (!failure.empty()) break;
    }
    zip_fclose(zf);
    if (failure.empty() && (st.valid & ZIP_STAT_SIZE) && total != st.size) failure = "size does not match";
    if (failure.empty()) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        if (st.valid & ZIP_STAT_MTIME) {
            timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
            futimens(fd, times);
        }
    }
    if (close(fd) != 0 && failure.empty()) failure = std::string("write error: ") + std::strerror(errno);
    if (failure.empty()) {
        std::string target = tools::FindName(names, base, IsReplaceable);
        if (target.empty()) target = base;
        if (rename(temp.c_str(), target.c_str()) != 0) {
            failure = std::string("can't replace ") + target + ": " + std::strerror(errno);
        } else {
            bool listed = false;
            for (const std::string& n : names) listed = listed || n == target;
            if (!listed) names.push_back(target);
            return {};
        }
    }
    unlink(temp.c_str());
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: PKUNZIP.EXE NAME\n");
        return 1;
    }
    std::string arg = argv[1];
    std::string dir = tools::DirectoryOf(arg), wanted = tools::BaseOf(arg);
    if (!tools::HasExtension(wanted)) wanted += ".ZIP";
    std::string found = tools::FindName(tools::ListDirectory(dir), wanted, IsArchiveCandidate, dir);
    if (found.empty()) {
        std::fprintf(stderr, "PKUNZIP: Can't find %s\n", tools::ToUpper(wanted).c_str());
        return 1;
    }
    std::string archive = arg.find('/') == std::string::npos ? found : dir + "/" + found;

    if (tools::LockCurrentDirectory()) tools::RemoveLeftovers(kTempPrefix);
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (za == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        std::fprintf(stderr, "PKUNZIP: Can't read %s: %s\n", archive.c_str(), zip_error_strerror(&error));
        zip_error_fini(&error);
        return 1;
    }
    std::printf("Searching ZIP: %s\n", found.c_str());
    std::vector<std::string> names = tools::ListDirectory();
    int failed = 0;
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            std::fprintf(stderr, "  Skipping entry %lld: %s\n", static_cast<long long>(i), zip_strerror(za));
            ++failed;
            continue;
        }
        Entry e = Classify(za, index, st.name);
        if (e.kind == Kind::Directory) continue;
        if (e.kind == Kind::Unsafe) {
            std::fprintf(stderr, "  Skipping: %s (%s)\n", st.name, e.reason.c_str());
            ++failed;
            continue;
        }
        std::string failure = Unpack(za, index, st, e.base, names);
        if (!failure.empty()) {
            std::fprintf(stderr, "  Skipping: %s (%s)\n", st.name, failure.c_str());
            ++failed;
            continue;
        }
        std::printf(" %s: %s\n", st.comp_method == ZIP_CM_STORE ? "Extracting" : " Inflating", e.base.c_str());
    }
    zip_discard(za);
    if (failed > 0) {
        std::fprintf(stderr, "PKUNZIP: %d entr%s not unpacked\n", failed, failed == 1 ? "y" : "ies");
        return 1;
    }
    return 0;
}
