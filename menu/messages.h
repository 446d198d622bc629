// Messages on row 25 during packing and playing: the foreground of
// FrameColors on the background of TitleColors.
#pragma once

#include "platform/text.h"

// Writes the message at column 1 of row 25 (the rest of the row as it was).
void WriteStatus(TextRef message);

// Clears row 25 in TitleColors, writes the message there and puts the
// cursor on its last character.
void ShowPrompt(TextRef message);

// Shows the notice as a prompt and waits for one key (both codes of an
// extended key).
void ShowNotice(TextRef notice);
