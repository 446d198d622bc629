#include "platform/name_rules.h"

namespace namerules {

namespace {

constexpr bool Allowed(uint8_t c) {
    if (c <= 0x20 || c == 0x7F) return false;
    for (const char* p = "\"*+,./:;<=>?[\\]|"; *p != 0; ++p)
        if (c == static_cast<uint8_t>(*p)) return false;
    return true;
}

struct NameChars {
    bool Allowed[256];
    constexpr NameChars() : Allowed() {
        for (int c = 0; c < 256; ++c) Allowed[c] = namerules::Allowed(static_cast<uint8_t>(c));
    }
};
constexpr NameChars nameChars;

// Splits at the first dot (a DOS name has at most one).
void SplitName(TextRef name, TextRef& base, TextRef& extension) {
    uint16_t dot = 0;
    while (dot < name.Length && name.Chars[dot] != '.') ++dot;
    base = TextRef(name.Chars, dot);
    extension = dot < name.Length ? TextRef(name.Chars + dot + 1, static_cast<uint16_t>(name.Length - dot - 1))
                                  : TextRef(name.Chars, 0);
}

void ExpandField(TextRef field, uint16_t width, uint8_t* out) {
    uint16_t i = 0;
    for (uint16_t k = 0; k < field.Length && i < width; ++k) {
        uint8_t c = field.Chars[k];
        if (c == '*') {
            while (i < width) out[i++] = '?';
            break;
        }
        out[i++] = UpperAscii(c);
    }
    while (i < width) out[i++] = ' ';
}

bool MatchField(const uint8_t* pattern, TextRef field, uint16_t width) {
    for (uint16_t i = 0; i < width; ++i) {
        if (pattern[i] == '?') continue;
        uint8_t c = i < field.Length ? UpperAscii(field.Chars[i]) : ' ';
        if (pattern[i] != c) return false;
    }
    return true;
}

}  // namespace

bool IsNameChar(uint8_t c) { return nameChars.Allowed[c]; }

bool IsDosName(TextRef name) {
    // One pass: at most 8 name characters, then at most one dot and 1 to 3
    // more.
    uint16_t dot = name.Length;
    for (uint16_t i = 0; i < name.Length; ++i) {
        uint8_t c = name.Chars[i];
        if (c == '.' && dot == name.Length) {
            dot = i;
            continue;
        }
        if (!IsNameChar(c)) return false;
    }
    if (dot == name.Length) return name.Length >= 1 && name.Length <= 8;
    uint16_t extension = static_cast<uint16_t>(name.Length - dot - 1);
    return dot >= 1 && dot <= 8 && extension >= 1 && extension <= 3;
}

bool HasWildcards(TextRef name) {
    for (uint16_t i = 0; i < name.Length; ++i)
        if (name.Chars[i] == '*' || name.Chars[i] == '?') return true;
    return false;
}

CompiledPattern CompilePattern(TextRef pattern) {
    TextRef base(pattern.Chars, 0), extension(pattern.Chars, 0);
    SplitName(pattern, base, extension);
    CompiledPattern compiled;
    ExpandField(base, 8, compiled.Fields);
    ExpandField(extension, 3, compiled.Fields + 8);
    return compiled;
}

bool Matches(const CompiledPattern& pattern, TextRef name) {
    TextRef base(name.Chars, 0), extension(name.Chars, 0);
    SplitName(name, base, extension);
    if (base.Length > 8 || extension.Length > 3) return false;
    // The extension first: it tells most names apart ("*.ZIP").
    return MatchField(pattern.Fields + 8, extension, 3) && MatchField(pattern.Fields, base, 8);
}

bool MatchesPattern(TextRef pattern, TextRef name) { return Matches(CompilePattern(pattern), name); }

}  // namespace namerules
