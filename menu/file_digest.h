// What a loose file holds, as an archive would record it: its size and
// its checksums, read through the platform's file handles.
#pragma once

#include <cstdint>

#include "platform/text.h"

struct FileDigest {
    uint32_t Size;
    uint32_t Crc32;  // as ZIP keeps it
    uint16_t Crc16;  // as ARC keeps it
};

// Reads the whole of a regular file (name compared regardless of case);
// false when there is none of that name or it cannot be read to its end.
bool DigestFile(TextRef name, FileDigest& digest);
