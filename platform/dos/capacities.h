// The capacity of the texts that hold a file system path, the PATH list or
// a command tail, on DOS: a path has at most 80 characters and a command
// tail at most 126, so 128 holds either. The logic keeps such texts in
// static storage only; the stack is 3,072 bytes for the menu.
#pragma once

#include <cstdint>

constexpr uint16_t PathCapacity = 128;
