#include "picklist/list_entry.h"

#include "picklist/text_format.h"
#include "platform/platform.h"
#include "runtime/files.h"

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

    FormatText day = IntToText(stamp.Day);
    FormatText year = IntToText(stamp.Year % 100);
    FormatText dateParts{};
    Append(dateParts, day);
    Append(dateParts, " ");
    Append(dateParts, MonthName(stamp.Month));
    Append(dateParts, " ");
    Append(dateParts, year);
    Text<10> date = MakeText<10>(PadLeft(dateParts, 9, ' '));

    TextRef marker = stamp.Hour >= 12 ? TextRef("p") : TextRef("a");
    FormatText hour = IntToText(stamp.Hour % 12);
    FormatText minute = PadLeft(IntToText(stamp.Minute), 2, '0');
    FormatText timeParts{};
    Append(timeParts, hour);
    Append(timeParts, ":");
    Append(timeParts, minute);
    Append(timeParts, marker);
    Text<10> time = MakeText<10>(PadLeft(timeParts, 6, ' '));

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
