#include "picklist/entry_line.h"

#include "screen/screen.h"

void DrawEntryLine(const PickListState& state, int16_t entry, int16_t line, bool highlighted) {
    Text<EntryCapacity + 2> text{};
    AppendChar(text, ' ');
    Append(text, EntryText(EntryAt(state, entry)));
    AppendChar(text, ' ');
    const ColorPair& colors = highlighted ? state.Colors->HighlightColors : state.Colors->ItemColors;
    WriteColored(static_cast<uint8_t>(state.WindowLeft + 1), static_cast<uint8_t>(state.WindowTop + line), colors.Fg,
                 colors.Bg, text);
}
