// The course pick list: a framed window of the sorted course archives, a
// highlight moved with the cursor keys or by a course's initial, and the
// chosen course's name as the result.
#pragma once

#include <cstdint>

#include "picklist/pick_list_state.h"
#include "platform/text.h"
#include "screen/color_scheme.h"

// Command key codes: an ordinary character as itself, an extended key as
// 128 + its scan code.
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEscape = 27;
constexpr uint8_t KeyHome = 199;
constexpr uint8_t KeyUp = 200;
constexpr uint8_t KeyPgUp = 201;
constexpr uint8_t KeyEnd = 207;
constexpr uint8_t KeyDown = 208;
constexpr uint8_t KeyPgDn = 209;
constexpr uint8_t FirstInitial = 33;
constexpr uint8_t LastInitial = 126;

// Opens the list in the colours handed over, reads the directory, lets the
// player choose, and returns the chosen course's name in small letters (a
// base name of at most 8 characters), or empty text for Escape or when
// there is no course. The pool is given back on every way out; the window
// stays on the screen.
Text<8> PickCourse(const ColorScheme& colors);

// Waits for a key: an ordinary character unchanged, an extended key as 128
// + its scan code. Scan codes 128 and up (Alt+9, Alt+0, Alt+-, Alt+=,
// Ctrl+PgUp) are skipped and a whole new key is read. Never 0.
uint8_t ReadCommandKey();

// Sets the window's corners (25, 3, 55, 22) and the colours the list draws
// with, and opens the window in FrameColors with its shadow.
void OpenPickWindow(PickListState& state, const ColorScheme& colors);

// Acts on one command key by the key table. Enter sets done and the result
// to the current course's name, Escape sets done and an empty result; keys
// that mean nothing here are ignored.
void HandleCommandKey(PickListState& state, uint8_t key, bool& done, Text<8>& result);
