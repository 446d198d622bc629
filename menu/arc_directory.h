// Reading the member headers of an ARC archive: each member's name,
// original size and CRC-16 as the archive stores them.
#pragma once

#include <cstdint>

#include "platform/text.h"

struct ArcMember {
    Text<12> Name;
    uint32_t Size;   // the original (unpacked) size
    uint16_t Crc16;  // of the unpacked bytes
};

// An open walk through the headers, one member after another.
struct ArcWalk {
    int16_t Handle;
    uint32_t Offset;    // of the next header
    uint32_t FileSize;
};

enum class ArcStep : uint8_t {
    Member,   // the next member's header was read
    End,      // the archive's end mark was reached
    Damaged,  // no header where one belongs, a cut-off member, a bad name
};

// Opens the archive for a walk; false when there is none to read.
bool OpenArcWalk(TextRef archive, ArcWalk& walk);

// Reads the next member's header and steps over its data.
ArcStep NextArcMember(ArcWalk& walk, ArcMember& member);

void CloseArcWalk(ArcWalk& walk);
