// The checksums the archives keep of their members: CRC-32 as ZIP stores
// it, CRC-16 as ARC stores it. Both continue a running value, so that a
// file can be checked piece by piece: start with 0 and pass each result
// on with the next piece. Freestanding: usable by any program of the
// project, on DOS too.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 (polynomial EDB88320h, reflected, pre- and post-inverted), the
// value ZIP's headers hold; Crc32(0, "123456789", 9) is CBF43926h.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count);

// The same CRC-32, several bytes a step through tables of about
// Crc32WideTableBytes, for a platform with room for them (defined apart,
// archive/zlib_crc, through zlib's); Crc32 keeps to 64 bytes of table, as
// the DOS programs must, which never call this one.
constexpr size_t Crc32WideTableBytes = 9 * 1024;
uint32_t Crc32Wide(uint32_t crc, const uint8_t* bytes, size_t count);

// CRC-16 (polynomial A001h, reflected, starting at 0), the value ARC's
// headers hold; Crc16(0, "123456789", 9) is BB3Dh.
uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t count);
