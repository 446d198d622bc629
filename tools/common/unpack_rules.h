// What the unpackers refuse, whatever an archive holds: names that would
// overwrite an archive or a program of the course directory, two members
// that a DOS directory would see as one file, and members too large for a
// course or for the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// No course file comes near it; a larger member is refused.
constexpr uint64_t kMaxMemberSize = uint64_t{64} << 20;

// A name no unpacker writes, whether or not a file of that name exists:
// *.ZIP and *.ARC (course archives), and the programs that live beside
// them (the command interpreter, the packers, the game, the menu and the
// converter). Regardless of case.
bool IsProtectedName(std::string_view name);

// Indexes of the first two names equal regardless of case; false when all
// differ.
bool FindSameNames(const std::vector<std::string>& names, size_t& first, size_t& second);

// The bytes this user may still write on the file system holding `dir`;
// UINT64_MAX when that can't be told.
uint64_t FreeSpace(const std::string& dir);

// Why members of these sizes can't be unpacked into `dir` (one past
// kMaxMemberSize, or all together past the free space), or empty.
// `names` and `sizes` go in pairs.
std::string SizeProblem(const std::vector<std::string>& names, const std::vector<uint64_t>& sizes,
                        const std::string& dir);

}  // namespace tools
