// What both programs ask of the current directory by name.
#pragma once

#include "platform/text.h"

// A file of that name (no wild cards) lies in the current directory. The
// search is read to its end, which closes it: only a few searches can be
// open at once, and a caller's own search may be open meanwhile.
bool FileIsPresent(TextRef fileName);

// The base name of a file name: the name part of its expanded path, up to
// the first dot, at most 8 characters.
void BaseNameOf(TextRef fileName, Text<8>& base);
