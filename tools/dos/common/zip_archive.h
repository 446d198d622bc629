// A ZIP archive's directory as the DOS tools need it: every member with
// where its local header lies, read from the end record and the central
// directory, bounded and strict.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t MaxZipMembers = 200;
constexpr uint16_t ZipNameSize = 65;  // longer names are kept cut, marked Long

constexpr uint32_t ZipLocalSignature = 0x04034B50;
constexpr uint32_t ZipCentralSignature = 0x02014B50;
constexpr uint32_t ZipEndSignature = 0x06054B50;
constexpr uint16_t ZipLocalSize = 30;
constexpr uint16_t ZipCentralSize = 46;
constexpr uint16_t ZipEndSize = 22;

struct ZipMember {
    char Name[ZipNameSize];
    bool Long;       // the stored name is longer than Name holds
    bool Directory;  // a name ending in "/" or "\", or the directory attribute
    uint16_t Flags, Method, Time, Date;
    uint32_t Crc, PackedSize, Size;
    uint32_t LocalOffset;    // of its local header
    uint32_t CentralOffset;  // of its central directory record
    uint16_t CentralLength;  // of that record with its name, extra field and comment
};

struct ZipDirectory {
    uint16_t Count;
    uint32_t DirectoryOffset;  // where the central directory starts
    ZipMember Members[MaxZipMembers];
};

enum class ZipRead : uint8_t {
    Ok,
    NotZip,    // no end record: not a ZIP archive, or cut off
    Damaged,   // a directory or header that does not fit
    Refused,   // ZIP64 or spread over several disks
    TooMany,   // more members than this tool holds
};

const char* ZipReadText(ZipRead result);

// Reads the directory of the open archive. Every member's local header must
// lie where the directory says, before the directory.
ZipRead ReadZipDirectory(uint16_t handle, ZipDirectory& directory);

// The offset of a member's data (after its local header's name and extra
// field); false when the header is not there.
bool ZipDataOffset(uint16_t handle, const ZipMember& member, uint32_t& offset);

// Packed DOS date and time as a ZIP member keeps them.
void PutWord(uint8_t* p, uint16_t value);
void PutLong(uint8_t* p, uint32_t value);
uint16_t GetWord(const uint8_t* p);
uint32_t GetLong(const uint8_t* p);
