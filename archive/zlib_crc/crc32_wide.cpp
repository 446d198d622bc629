// CRC-32 eight bytes and more a step, for the platforms with room for
// large tables: zlib's, which runs several CRCs side by side over a piece
// and joins them (some 5 GB/s here, against 2 for slicing by eight).
#include <zlib.h>

#include "archive/crc.h"

uint32_t Crc32Wide(uint32_t crc, const uint8_t* bytes, size_t count) {
    // zlib counts in unsigned int: a larger piece goes in parts.
    constexpr size_t Part = size_t{1} << 30;
    while (count > 0) {
        const size_t now = count < Part ? count : Part;
        crc = static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(now)));
        bytes += now;
        count -= now;
    }
    return crc;
}
