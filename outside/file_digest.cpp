#include "outside/file_digest.h"

#include "archive/crc.h"
#include "outside/read_at.h"
#include "platform/platform.h"

namespace {

// CRC-32 several bytes a step where the platform has room for its tables.
uint32_t ZipCrc(uint32_t crc, const uint8_t* bytes, size_t count) {
    return ChecksumTableBytes >= Crc32WideTableBytes ? Crc32Wide(crc, bytes, count) : Crc32(crc, bytes, count);
}

}  // namespace

bool DigestFile(TextRef name, Checksum checksum, FileDigest& digest) {
    digest = FileDigest{0, 0, 0};
    int16_t handle = 0;
    if (OpenFile(name, handle) != 0) return false;
    bool whole = false;
    while (true) {
        uint16_t done = 0;
        if (ReadFile(handle, ContentBuffer, ContentBufferSize, done) != 0) break;
        if (done == 0) {
            whole = true;
            break;
        }
        // A file of 4 GiB or more cannot equal any member an archive lists.
        if (digest.Size > 0xFFFFFFFFu - done) break;
        digest.Size += done;
        if (checksum == Checksum::Crc32)
            digest.Crc32 = ZipCrc(digest.Crc32, ContentBuffer, done);
        else
            digest.Crc16 = Crc16(digest.Crc16, ContentBuffer, done);
    }
    CloseFile(handle);
    return whole;
}
