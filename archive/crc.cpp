#include "archive/crc.h"

namespace {

// Four bits at a time: 16-entry tables keep the DOS programs, whose code,
// data and stack share one 64 KB segment, small; the files checked are a
// course's few kilobytes.
constexpr uint32_t Crc32Nibbles[16] = {
    0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
    0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C,
};

constexpr uint16_t Crc16Nibbles[16] = {
    0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400,
};

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        crc = (crc >> 4) ^ Crc32Nibbles[crc & 0x0F];
        crc = (crc >> 4) ^ Crc32Nibbles[crc & 0x0F];
    }
    return ~crc;
}

uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>(crc ^ bytes[i]);
        crc = static_cast<uint16_t>((crc >> 4) ^ Crc16Nibbles[crc & 0x0F]);
        crc = static_cast<uint16_t>((crc >> 4) ^ Crc16Nibbles[crc & 0x0F]);
    }
    return crc;
}
