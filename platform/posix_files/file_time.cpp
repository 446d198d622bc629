#include "platform/platform.h"

void DecodeFileTime(uint32_t packed, FileTime& time) {
    uint32_t date = packed >> 16, clock = packed & 0xFFFF;
    time.Year = static_cast<uint16_t>(1980 + ((date >> 9) & 0x7F));
    time.Month = static_cast<uint16_t>((date >> 5) & 0x0F);
    time.Day = static_cast<uint16_t>(date & 0x1F);
    time.Hour = static_cast<uint16_t>((clock >> 11) & 0x1F);
    time.Minute = static_cast<uint16_t>((clock >> 5) & 0x3F);
    time.Second = static_cast<uint16_t>((clock & 0x1F) * 2);
}
