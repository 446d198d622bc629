// PKUNPAK.EXE -x NAME (also as PKXARC.COM): unpacks every member of NAME.ARC
// into the current directory. The archive is looked for regardless of case;
// ".ARC" is added when NAME has no extension.
//
// A member is written only whole and checked; one whose name is not a plain
// DOS file name (a path, a drive, "..") is skipped. Exit status: 0 when
// every member was unpacked, 1 when one was not or the archive is damaged,
// 2 when the archive could not be read at all or the command line is wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_files/dos_names.h"
#include "tools/pkunpak/arc_format.h"
#include "tools/pkunpak/member_file.h"

namespace {

constexpr int AllUnpacked = 0;
constexpr int NotAllUnpacked = 1;
constexpr int CannotStart = 2;

const char* Program = "PKUNPAK";

// Names from an archive may hold anything: show them with every
// unprintable byte as "?".
std::string Printable(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return shown;
}

void Complain(const std::string& message) { std::fprintf(stderr, "%s: %s\n", Program, message.c_str()); }

int Usage() {
    std::fprintf(stderr, "Usage: %s -x NAME   (unpacks NAME.ARC into the current directory)\n", Program);
    return CannotStart;
}

bool ReadArchive(const std::string& name, std::vector<uint8_t>& data) {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        Complain("cannot open " + name + ": " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Complain(name + " is not a file");
        close(fd);
        return false;
    }
    data.clear();
    uint8_t block[65536];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Complain("cannot read " + name + ": " + std::strerror(errno));
            close(fd);
            return false;
        }
        if (got == 0) break;
        data.insert(data.end(), block, block + got);
    }
    close(fd);
    return true;
}

// The archive's name as the directory holds it, or empty.
std::string FindArchive(std::string wanted) {
    if (wanted.find('.') == std::string::npos) wanted += ".ARC";
    return pkunpak::FindEntry(pkunpak::ListDirectory(), wanted);
}

// Why a member's name is refused, or nullptr when it is a plain DOS name.
const char* NameProblem(const arc::MemberHeader& member, const std::string& archiveName) {
    if (member.name.empty()) return "it has no name";
    // The DOS name rules leave out paths, drives and "..".
    if (!dosnames::IsDosName(member.name)) return "not a plain DOS file name";
    if (dosnames::SameName(member.name, archiveName)) return "it would replace the archive itself";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        std::string_view invoked = slash != nullptr ? slash + 1 : argv[0];
        if (dosnames::SameName(invoked, "PKXARC.COM")) Program = "PKXARC";
    }
    std::string wanted;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'x' || arg[1] == 'X')) continue;
        if (arg.empty() || arg[0] == '-' || !wanted.empty()) return Usage();
        wanted = arg;
    }
    if (wanted.empty()) return Usage();
    if (wanted.find_first_of("/\\:") != std::string::npos) {
        Complain(Printable(wanted) + ": give the archive's name only; it is looked for in the current directory");
        return CannotStart;
    }

    std::string archiveName = FindArchive(wanted);
    if (archiveName.empty()) {
        std::string shown = wanted.find('.') == std::string::npos ? wanted + ".ARC" : wanted;
        Complain("archive " + Printable(shown) + " not found");
        return CannotStart;
    }
    std::vector<uint8_t> archive;
    if (!ReadArchive(archiveName, archive)) return CannotStart;
    std::printf("Archive:  %s\n", Printable(archiveName).c_str());
    std::fflush(stdout);
    if (archive.empty()) {
        Complain(archiveName + " is empty: not an ARC archive");
        return NotAllUnpacked;
    }

    pkunpak::RemoveTemporaryOnSignals();
    int failures = 0, unpacked = 0;
    size_t offset = 0;
    for (;;) {
        arc::MemberHeader member;
        arc::Status status = arc::ReadHeader(archive, offset, member);
        if (status == arc::Status::EndOfArchive) break;
        if (status == arc::Status::NoHeader && offset == 0) {
            Complain(archiveName + " is not an ARC archive");
            ++failures;
            break;
        }
        if (status != arc::Status::Ok) {
            std::string where = member.name.empty() ? "at byte " + std::to_string(offset)
                                                    : "at member " + Printable(member.name);
            Complain(archiveName + " is damaged " + where + ": " + arc::StatusText(status));
            ++failures;
            break;
        }

        std::span<const uint8_t> packed(archive.data() + member.dataOffset, member.packedSize);
        const arc::MethodInfo* method = arc::FindMethod(member.method);
        const char* nameProblem = NameProblem(member, archiveName);
        std::string error;
        if (method == nullptr) {
            error = "packing method " + std::to_string(member.method) + " is not known";
        } else if (nameProblem != nullptr) {
            error = nameProblem;
        } else if (pkunpak::UnpackMember(member, packed, error)) {
            std::printf("%s: %s\n", method->verb, member.name.c_str());
            std::fflush(stdout);
            ++unpacked;
        }
        if (!error.empty()) {
            Complain("\"" + Printable(member.name) + "\" not unpacked: " + error);
            ++failures;
        }
        offset = member.NextOffset();
    }

    if (unpacked > 0) pkunpak::SyncDirectory();
    if (failures > 0) {
        Complain(std::to_string(unpacked) + " member(s) unpacked; " + std::to_string(failures) + " problem(s)");
        return NotAllUnpacked;
    }
    return AllUnpacked;
}
