// Texts with a fixed capacity: a length and that many 8-bit characters
// (code page 437). A value longer than the capacity is cut to it without
// notice. Freestanding: no library beyond <cstdint> and <cstddef>.
#pragma once

#include <cstddef>
#include <cstdint>

template <uint16_t Capacity>
struct Text {
    uint16_t Length;
    uint8_t Chars[Capacity];
};

// A read-only view of any text or of a NUL-terminated literal, so that an
// operation can take texts of every capacity. It never copies.
struct TextRef {
    const uint8_t* Chars;
    uint16_t Length;

    template <uint16_t Capacity>
    TextRef(const Text<Capacity>& text) : Chars(text.Chars), Length(text.Length) {}

    TextRef(const char* literal) : Chars(reinterpret_cast<const uint8_t*>(literal)), Length(0) {
        while (literal[Length] != 0) ++Length;
    }

    TextRef(const uint8_t* chars, uint16_t length) : Chars(chars), Length(length) {}
};

template <uint16_t Capacity>
void Assign(Text<Capacity>& text, TextRef value) {
    uint16_t n = value.Length < Capacity ? value.Length : Capacity;
    for (uint16_t i = 0; i < n; ++i) text.Chars[i] = value.Chars[i];
    text.Length = n;
}

template <uint16_t Capacity>
void Append(Text<Capacity>& text, TextRef value) {
    uint16_t i = 0;
    while (i < value.Length && text.Length < Capacity) text.Chars[text.Length++] = value.Chars[i++];
}

template <uint16_t Capacity>
void AppendChar(Text<Capacity>& text, uint8_t ch) {
    if (text.Length < Capacity) text.Chars[text.Length++] = ch;
}

// Cuts a text to at most Limit characters.
template <uint16_t Capacity>
void Cut(Text<Capacity>& text, uint16_t limit) {
    if (text.Length > limit) text.Length = limit;
}

// The text becomes a, b and c one after the other.
template <uint16_t Capacity>
void Assemble(Text<Capacity>& text, TextRef a, TextRef b, TextRef c = TextRef(nullptr, 0)) {
    Assign(text, a);
    Append(text, b);
    Append(text, c);
}

// Appends a number in decimal: a minus sign when negative, then the digits
// without leading blanks or zeros.
template <uint16_t Capacity>
void AppendDecimal(Text<Capacity>& text, int32_t value) {
    // The magnitude in unsigned arithmetic, so that the most negative
    // number needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    uint8_t digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) AppendChar(text, '-');
    while (count > 0) AppendChar(text, digits[--count]);
}

// The first characters of a text, at most limit of them.
inline TextRef Leading(TextRef text, uint16_t limit) {
    return TextRef(text.Chars, text.Length < limit ? text.Length : limit);
}

template <uint16_t Capacity>
Text<Capacity> MakeText(TextRef value) {
    Text<Capacity> text{};
    Assign(text, value);
    return text;
}

inline bool SameText(TextRef a, TextRef b) {
    if (a.Length != b.Length) return false;
    for (uint16_t i = 0; i < a.Length; ++i)
        if (a.Chars[i] != b.Chars[i]) return false;
    return true;
}
