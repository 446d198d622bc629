#include "picklist/list_entry.h"

#include "picklist/text_format.h"
#include "platform/base_name.h"
#include "platform/platform.h"

namespace {

const char* const MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

TextRef MonthName(uint16_t month) {
    if (month < 1 || month > 12) return TextRef("???");
    return TextRef(MonthNames[month - 1]);
}

void BuildEntry(TextRef fileName, uint32_t packedTime, EntryBlock& block) {
    // The name field: only the base name of the expanded path counts.
    Text<8> name{};
    BaseNameOf(fileName, name);
    StoreEntry(block, LowerCase(PadRight(name, 8, ' ')));

    FileTime stamp;
    DecodeFileTime(packedTime, stamp);

    // Each field's working texts live only while the field is built, so
    // that the stack holds one field's at a time.
    Text<10> date{};
    {
        FormatText parts = IntToText(stamp.Day);
        Append(parts, " ");
        Append(parts, MonthName(stamp.Month));
        Append(parts, " ");
        Append(parts, IntToText(stamp.Year % 100));
        Assign(date, PadLeft(parts, 9, ' '));
    }

    Text<10> time{};
    {
        TextRef marker = stamp.Hour >= 12 ? TextRef("p") : TextRef("a");
        FormatText parts = IntToText(stamp.Hour % 12);
        Append(parts, ":");
        Append(parts, PadLeft(IntToText(stamp.Minute), 2, '0'));
        Append(parts, marker);
        Assign(time, PadLeft(parts, 6, ' '));
    }

    Text<EntryCapacity> entry = MakeText<EntryCapacity>(EntryText(block));
    Append(entry, "  ");
    Append(entry, date);
    Append(entry, "  ");
    Append(entry, time);
    StoreEntry(block, entry);
}

bool TextBefore(TextRef a, TextRef b) {
    uint16_t n = a.Length < b.Length ? a.Length : b.Length;
    for (uint16_t i = 0; i < n; ++i)
        if (a.Chars[i] != b.Chars[i]) return a.Chars[i] < b.Chars[i];
    return a.Length < b.Length;
}
