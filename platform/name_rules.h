// DOS rules for file names, on names in code page 437: valid 8.3 names,
// wildcard patterns matched as DOS matches them, and names equal
// regardless of case. Freestanding: the Linux platform's directory
// searches, the content checks and the stand-in tools on Linux and on DOS
// share them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace namerules {

// ASCII letters in upper case; every other code as it is.
inline uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// Names compared regardless of case (ASCII letters).
inline bool SameName(TextRef a, TextRef b) {
    if (a.Length != b.Length) return false;
    for (uint16_t i = 0; i < a.Length; ++i)
        if (UpperAscii(a.Chars[i]) != UpperAscii(b.Chars[i])) return false;
    return true;
}

// A character DOS allows in a name: not a control code, the blank or 7Fh,
// none of "*+,./:;<=>?[\]| and the double quote; every code from 80h on
// (code page 437's letters and signs).
bool IsNameChar(uint8_t c);

// A valid DOS file name: 1 to 8 name characters, optionally a dot and 1 to
// 3 more.
bool IsDosName(TextRef name);

// True when the name holds "*" or "?".
bool HasWildcards(TextRef name);

// A wildcard pattern made ready for matching many names: each field filled
// to its width as DOS fills a file control block ("*" becomes "?" up to the
// field's end, short fields end in blanks, a field longer than its width
// is cut), letters in upper case.
struct CompiledPattern {
    uint8_t Fields[11];
};
CompiledPattern CompilePattern(TextRef pattern);

// Base name and extension matched as separate fields, "?" any character or
// none at the end of a field, regardless of case: "NAME.*" matches NAME
// with any extension or none, "*" only names without one. A name whose
// fields are longer than 8 and 3 matches nothing.
bool Matches(const CompiledPattern& pattern, TextRef name);
bool MatchesPattern(TextRef pattern, TextRef name);

}  // namespace namerules
