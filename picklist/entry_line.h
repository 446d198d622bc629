// One line of the pick list as the catalogue and the key moves draw it.
#pragma once

#include <cstdint>

#include "picklist/pick_list_state.h"

// Writes a blank, the entry's text and a blank on list line `line`, in
// HighlightColors when highlighted, else in ItemColors.
void DrawEntryLine(const PickListState& state, int16_t entry, int16_t line, bool highlighted);
