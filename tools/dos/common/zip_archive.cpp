#include "tools/dos/common/zip_archive.h"

#include "tools/dos/common/dos_tool.h"

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetLong(const uint8_t* p) { return GetWord(p) | static_cast<uint32_t>(GetWord(p + 2)) << 16; }

void PutWord(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(uint8_t* p, uint32_t value) {
    PutWord(p, static_cast<uint16_t>(value));
    PutWord(p + 2, static_cast<uint16_t>(value >> 16));
}

const char* ZipReadText(ZipRead result) {
    switch (result) {
        case ZipRead::Ok: return "ok";
        case ZipRead::NotZip: return "not a ZIP archive, or cut off";
        case ZipRead::Damaged: return "its directory is damaged";
        case ZipRead::Refused: return "ZIP64 and archives on several disks are not read";
        case ZipRead::TooMany: return "it holds more members than this program handles";
    }
    return "unknown error";
}

namespace {

uint8_t block[1024];

bool ReadAt(uint16_t handle, uint32_t offset, void* buffer, uint16_t count) {
    return SeekTo(handle, offset) && ReadExactly(handle, buffer, count);
}

// The end record: the last signature from which the record and its comment
// reach exactly the end of the file.
bool FindEnd(uint16_t handle, uint32_t fileSize, uint32_t& endOffset) {
    if (fileSize < ZipEndSize) return false;
    uint32_t lowest = fileSize - ZipEndSize > 0xFFFF ? fileSize - ZipEndSize - 0xFFFF : 0;
    uint32_t above = fileSize - ZipEndSize + 1;  // candidates lie below this
    constexpr uint16_t Step = sizeof block - 3;
    while (above > lowest) {
        uint32_t from = above - lowest > Step ? above - Step : lowest;
        uint16_t span = static_cast<uint16_t>(above - from + 3);
        if (!ReadAt(handle, from, block, span)) return false;
        for (uint32_t at = above; at-- > from;) {
            if (GetLong(block + (at - from)) != ZipEndSignature) continue;
            uint8_t record[ZipEndSize];
            if (!ReadAt(handle, at, record, ZipEndSize)) return false;
            if (at + ZipEndSize + GetWord(record + 20) == fileSize) {
                endOffset = at;
                return true;
            }
        }
        above = from;
    }
    return false;
}

}  // namespace

ZipRead ReadZipDirectory(uint16_t handle, ZipDirectory& directory) {
    directory.Count = 0;
    uint32_t fileSize = 0, endOffset = 0;
    if (DosSeek(handle, DosFromEnd, 0, fileSize) != 0 || !FindEnd(handle, fileSize, endOffset)) return ZipRead::NotZip;
    uint8_t end[ZipEndSize];
    if (!ReadAt(handle, endOffset, end, ZipEndSize)) return ZipRead::NotZip;
    uint16_t entries = GetWord(end + 10);
    uint32_t size = GetLong(end + 12), offset = GetLong(end + 16);
    if (GetWord(end + 4) != 0 || GetWord(end + 6) != 0 || GetWord(end + 8) != entries) return ZipRead::Refused;
    if (entries == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) return ZipRead::Refused;
    if (offset > endOffset || endOffset - offset < size) return ZipRead::Damaged;
    if (entries > MaxZipMembers) return ZipRead::TooMany;
    directory.DirectoryOffset = offset;

    uint32_t at = offset, directoryEnd = offset + size;
    for (uint16_t i = 0; i < entries; ++i) {
        uint8_t record[ZipCentralSize];
        if (directoryEnd - at < ZipCentralSize || !ReadAt(handle, at, record, ZipCentralSize) ||
            GetLong(record) != ZipCentralSignature)
            return ZipRead::Damaged;
        ZipMember& m = directory.Members[directory.Count++];
        uint16_t nameLength = GetWord(record + 28);
        uint32_t length = static_cast<uint32_t>(ZipCentralSize) + nameLength + GetWord(record + 30) + GetWord(record + 32);
        if (directoryEnd - at < length) return ZipRead::Damaged;
        m.Long = nameLength >= ZipNameSize;
        uint16_t kept = m.Long ? ZipNameSize - 1 : nameLength;
        if (!ReadExactly(handle, m.Name, kept)) return ZipRead::Damaged;
        m.Name[kept] = 0;
        for (uint16_t c = 0; c < kept; ++c)
            if (m.Name[c] == 0) m.Name[c] = '?';  // a NUL inside never names a DOS file
        m.Flags = GetWord(record + 8);
        m.Method = GetWord(record + 10);
        m.Time = GetWord(record + 12);
        m.Date = GetWord(record + 14);
        m.Crc = GetLong(record + 16);
        m.PackedSize = GetLong(record + 20);
        m.Size = GetLong(record + 24);
        m.LocalOffset = GetLong(record + 42);
        m.CentralOffset = at;
        m.CentralLength = static_cast<uint16_t>(length);
        char lastChar = kept > 0 ? m.Name[kept - 1] : 0;
        m.Directory = lastChar == '/' || lastChar == '\\' || (GetLong(record + 38) & DosDirectoryAttribute) != 0;
        if (m.PackedSize == 0xFFFFFFFF || m.Size == 0xFFFFFFFF || m.LocalOffset == 0xFFFFFFFF) return ZipRead::Refused;
        uint32_t data = 0;
        if (!ZipDataOffset(handle, m, data) || data > offset || offset - data < m.PackedSize) return ZipRead::Damaged;
        at += length;
    }
    return ZipRead::Ok;
}

bool ZipDataOffset(uint16_t handle, const ZipMember& member, uint32_t& offset) {
    uint8_t header[ZipLocalSize];
    if (!ReadAt(handle, member.LocalOffset, header, ZipLocalSize) || GetLong(header) != ZipLocalSignature) return false;
    offset = member.LocalOffset + ZipLocalSize + GetWord(header + 26) + GetWord(header + 28);
    return true;
}
