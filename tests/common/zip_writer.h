// ZIP archives written byte by byte for the tests, so that each field can
// be made wrong on purpose, and a directory of the test's own to put them
// in. Members are stored, or hold bytes packed by a method of the test's
// choosing (the tests' own encoders, or zlib).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace ziptest {

using Bytes = std::vector<uint8_t>;

struct Member {
    std::string Name;
    std::string Data;
    // Overrides of what the central directory states (the local header
    // and the data stay true).
    int64_t ListedSize = -1;
    int64_t ListedCrc = -1;
    uint16_t StartDisk = 0;
    uint16_t Flags = 0;  // general purpose flags (800h: the name is UTF-8)
    // A packed member: its method and packed bytes; Data stays what they
    // unpack to (its size and CRC-32 go into the headers).
    uint16_t Method = 0;
    std::optional<Bytes> Packed = std::nullopt;
    uint16_t Time = 0;
    uint16_t Date = 0x21;
    // A data descriptor after the data, as a packer that cannot seek back
    // writes it (flag 8, zeros in the local header): 12 bytes, or 16 with
    // its signature; 20 and 24 the same with sizes of 8 bytes; 0 for none.
    uint8_t Descriptor = 0;
    // Version made by (the host system in the high byte: 0 DOS, 3 Unix),
    // the external attributes (the DOS attributes in the low byte, a Unix
    // host's mode in the high half) and the version needed to extract (0:
    // 1.0 stored, 2.0 packed).
    uint16_t MadeBy = 20;
    uint32_t ExternalAttributes = 0;
    uint16_t Needed = 0;
};

struct Archive {
    std::vector<Member> Members;
    std::string Comment = "";
    uint16_t ThisDisk = 0;
    uint16_t DirectoryDisk = 0;
    bool Zip64 = false;  // a ZIP64 end record and locator before the end record
    Bytes After = {};    // bytes after the end record (a transfer's padding)
};

Bytes Build(const Archive& archive);

// Where the central directory starts and the end record starts in Build's
// output.
size_t DirectoryOffset(const Bytes& zip);
size_t EndOffset(const Bytes& zip);

// A small course and its hall of fame, and ABBEY.ZIP holding both, the
// fixture of the readers' and the checks' tests.
inline const std::string Course = "FWY 1\nHOLE 3\nT....O\nEND\n";
inline const std::string Hall = "HOF 1\nTester 3\n";
inline Archive Abbey() { return Archive{{{"ABBEY.FWY", Course}, {"ABBEY.HOF", Hall}}}; }

// CRC-32 and ARC's CRC-16 bit by bit, apart from the product's tables.
uint32_t Crc32(const std::string& data);
uint16_t Crc16(const std::string& data);

// A temporary directory that is the current one while it lives.
class WorkDirectory {
public:
    void Write(const std::string& name, const std::string& data) const;
    void Write(const std::string& name, const Bytes& data) const;

private:
    testsupport::TempDirectory directory_{"fwy-content"};

public:
    const std::string Path = directory_.Path();

private:
    testsupport::CurrentDirectory inside_{Path};
};

}  // namespace ziptest
