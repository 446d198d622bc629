#include "content/crc.h"

namespace {

// Both tables are computed by the compiler and live in read-only data.
struct Crc32Table {
    uint32_t Entry[256];
};

struct Crc16Table {
    uint16_t Entry[256];
};

constexpr Crc32Table MakeCrc32Table() {
    Crc32Table table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table.Entry[i] = crc;
    }
    return table;
}

constexpr Crc16Table MakeCrc16Table() {
    Crc16Table table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table.Entry[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr Crc32Table Crc32Entries = MakeCrc32Table();
constexpr Crc16Table Crc16Entries = MakeCrc16Table();

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ Crc32Entries.Entry[(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}

uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ Crc16Entries.Entry[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
