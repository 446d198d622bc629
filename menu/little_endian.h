// Little-endian fields of archive headers, read from a byte buffer.
#pragma once

#include <cstdint>

inline uint16_t Word16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Word32(const uint8_t* p) {
    return static_cast<uint32_t>(Word16(p)) | (static_cast<uint32_t>(Word16(p + 2)) << 16);
}

// The one read buffer of the content check, static rather than on the
// stack (the menu's whole call chain has 3 KB on DOS). A reading that uses
// it finishes before the next begins.
constexpr uint16_t ContentBufferSize = 512;
extern uint8_t ContentBuffer[ContentBufferSize];

// Reads exactly count bytes at the offset; false when the file has fewer.
bool ReadAt(int16_t handle, uint32_t offset, uint8_t* buffer, uint16_t count);
