// Reading what a ZIP archive lists: its end record and central directory,
// bounded and strict. Whatever does not parse counts as holding nothing.
#pragma once

#include <cstdint>

#include "platform/text.h"

enum class ZipListing : uint8_t {
    Read,     // the directory was read whole; the lookups are filled in
    Missing,  // no such archive
    Damaged,  // no end record, or a directory or header that does not fit
    Refused,  // ZIP64 or spread over several disks
};

// One member looked for, by name (DOS comparison, regardless of case).
struct ZipLookup {
    TextRef Name;
    uint16_t Listed;  // how many members bear that name
    uint32_t Size;    // uncompressed size of the last of them
    uint32_t Crc32;
};

// Reads the archive's directory and fills in each lookup. A member counts
// only when its local header lies where the directory says and its data
// ends before the directory.
ZipListing ReadZipDirectory(TextRef archive, ZipLookup* lookups, uint8_t count);

// The archive lists exactly one member of that name, with this size and
// CRC-32.
bool ListsOnce(const ZipLookup& lookup, uint32_t size, uint32_t crc32);
