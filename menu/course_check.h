// Decisions by content: whether a course's loose files are safely in its
// archive, and whether an unpacker put out what its archive lists. The
// tools' exit statuses decide nothing here; what lies in the directory
// and what the archives list does.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Packed well: every one of N.FWY and N.HOF that lies loose is listed in
// N.ZIP, exactly once (names compared regardless of case), with its size
// and CRC-32. True also when neither lies loose.
bool PackedWell(TextRef base);

// Unpacked well: N.ZIP lists N.FWY, and every one of N.FWY and N.HOF that
// it lists lies loose with the listed size and CRC-32 (an archive without
// N.HOF is fine). Each must be listed once.
bool UnpackedWell(TextRef base);

// Every member that the ARC archive's headers list lies loose with the
// size and CRC-16 of its header, no two members share a name regardless
// of case, and the archive's end mark is reached.
bool ArcUnpackedWell(TextRef archive);

// The ARC archive lists a course file (M.FWY or M.HOF) of another course
// M whose archive M.ZIP lies here: unpacked, it would stay loose beside
// M.ZIP and be packed into it over M's own file.
bool ArcHoldsOtherCourse(TextRef archive, TextRef base);

// N.FWY or N.HOF lies loose (a regular file of that name, any case).
bool CourseFilesLoose(TextRef base);
