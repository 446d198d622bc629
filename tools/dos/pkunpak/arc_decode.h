// Decoding one ARC member from the archive file into a file, streamed
// through small buffers: stored (methods 1, 2), packed (3: runs of 90h),
// squeezed (4: Huffman, then runs), crunched the old way (5 to 7: hashed
// 12-bit LZW, then runs for 6 and 7), crunched (8: LZW of 9 to 12 bits,
// then runs) and squashed (9: LZW of 9 to 13 bits).
#pragma once

#include <cstddef>
#include <cstdint>

enum class ArcStatus : uint8_t {
    Ok,
    UnknownMethod,  // a method this unpacker does not decode
    BadData,        // the packed data holds something no packer writes
    TooLong,        // unpacks to more than the header's size
    TooShort,       // ends before the header's size is reached
    BadCrc,         // the unpacked data does not match the header's CRC
    ReadFailed,
    WriteFailed,
};

const char* ArcStatusText(ArcStatus status);
// Whether the method is one this unpacker decodes.
bool ArcKnownMethod(uint8_t method);
// The word shown for a member of the method: "Unpacking" and so on.
const char* ArcVerb(uint8_t method);

// Reads `packedSize` bytes from the archive at its current position and
// writes what they decode to into `out` (an open file); checks the size and
// the CRC-16.
ArcStatus DecodeArcMember(uint16_t archive, uint32_t packedSize, uint8_t method, uint32_t originalSize,
                          uint16_t crc, uint16_t out);
