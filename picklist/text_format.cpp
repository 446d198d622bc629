#include "picklist/text_format.h"

FormatText PadRight(TextRef text, uint8_t width, uint8_t fill) {
    FormatText result = MakeText<80>(text);
    while (result.Length < width) AppendChar(result, fill);
    return result;
}

FormatText PadLeft(TextRef text, uint8_t width, uint8_t fill) {
    FormatText source = MakeText<80>(text);
    FormatText result{};
    for (uint16_t n = source.Length; n < width; ++n) AppendChar(result, fill);
    Append(result, source);
    return result;
}

FormatText LowerCase(TextRef text) {
    FormatText result = MakeText<80>(text);
    for (uint16_t i = 0; i < result.Length; ++i)
        if (result.Chars[i] >= 'A' && result.Chars[i] <= 'Z') result.Chars[i] = static_cast<uint8_t>(result.Chars[i] + 0x20);
    return result;
}

FormatText IntToText(int32_t value) {
    FormatText result{};
    AppendDecimal(result, value);
    return result;
}
