// DOS rules for file names as a DOS program sees a Linux directory: valid
// 8.3 names, wildcard patterns matched regardless of case, and packed DOS
// dates and times. Shared by the platform and the stand-in tools.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace dosnames {

// A valid DOS 8.3 name: 1 to 8 characters, optionally a dot and 1 to 3
// more; printable ASCII only, no blank and none of the characters DOS
// forbids in a name.
bool IsDosName(std::string_view name);

// DOS wildcard matching (the base name and extension matched as separate
// fields, "*" filling the rest of its field, "?" any character or none at
// the end), regardless of case. "NAME.*" matches NAME with any extension or
// none; "*" matches names without an extension.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Names compared regardless of case (ASCII letters).
bool SameName(std::string_view a, std::string_view b);

// A modification time as a packed DOS date (high word) and time (low word),
// in local time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
uint32_t PackTime(time_t t);

// The inverse, as a time_t in local time (for setting a file's time).
time_t UnpackTime(uint32_t packed);

}  // namespace dosnames
