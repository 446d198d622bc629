// Which video mode the terminal stands for: 7 (monochrome) when it cannot
// show colour, 3 otherwise. Colour support is read from the terminal's
// compiled terminfo entry (its "colors" number).
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

constexpr uint8_t MonochromeMode = 7;
constexpr uint8_t ColorMode = 3;

constexpr int NoColorsNumber = -1;  // the entry does not give "colors"
constexpr int NotAnEntry = -2;      // the bytes are not a terminfo entry

// The "colors" number of a compiled terminfo entry (either the classic
// format with 16-bit numbers or the one with 32-bit numbers).
int TerminfoColors(const uint8_t* data, size_t size);

// Whether a compiled terminfo entry gives "rep" (repeat a character) as
// ECMA-48 REP, the character followed by CSI n-1 b.
bool TerminfoRepeats(const uint8_t* data, size_t size);

// A boolean capability of a compiled terminfo entry (by its index in the
// standard order); false when the entry does not give it.
bool TerminfoFlag(const uint8_t* data, size_t size, int index);

// Whether a compiled terminfo entry gives a string capability (by its
// index in the standard order), and, when text is not null, whether it is
// exactly that text.
bool TerminfoString(const uint8_t* data, size_t size, int index, const char* text = nullptr);

// What the program uses of a terminal's entry.
struct TerminalEntry {
    int Colors = NotAnEntry;     // as LookUpColors
    bool Repeats = false;        // as TerminfoRepeats
    bool CursorAddress = false;  // "cup": the cursor can be put anywhere
    bool ScrollRegion = false;   // "csr" as ECMA-48 DECSTBM
    bool ColorErase = false;     // "bce": erasing fills in the current background
    bool SaveCursor = false;     // "sc" and "rc" as ESC 7 and ESC 8
};

// The entry for term, looked up as LookUpColors does, read once.
TerminalEntry LookUpTerminal(const char* term);

// The "colors" number of the entry for term, looked up in $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS and the system directories; NotAnEntry when
// no entry is found.
int LookUpColors(const char* term);

// Mode 7 when noColor is set and not empty, when term is missing, empty or
// "dumb", or when its entry reports fewer than 8 colours. A terminal
// without an entry counts as a colour terminal when its name says so
// ("color", or the name of a common colour terminal).
uint8_t ChooseVideoMode(const char* noColor, const char* term);

// The same, with the terminal's entry already looked up.
uint8_t ChooseVideoMode(const char* noColor, const char* term, const TerminalEntry& entry);

// Whether the terminal cannot show the screen: no terminal named (TERM
// unset or empty), "dumb", or an entry found that cannot place the cursor.
// A terminal without an entry here is taken to be an ANSI one.
bool CannotPlaceCursor(const char* term, const TerminalEntry& entry);

// The name (as /proc gives it) of the program on the other side of the
// terminal: the nearest ancestor of this process that does not have the
// same controlling terminal (the terminal emulator, sshd, a multiplexer's
// server); empty when there is none or it cannot be read.
const char* TerminalCreator();

// Whether the terminal is xterm itself: the program that made the
// terminal is xterm, its TERM names xterm and XTERM_VERSION is set. Each
// alone can be inherited from another terminal (a terminal emulator
// started from an xterm shell keeps XTERM_VERSION; many set TERM to
// xterm-256color); together they are xterm's own.
bool IsXterm(const char* term, const char* xtermVersion, const char* creator);

// Whether the presenter may send REP (for any character): only xterm is
// known here to repeat every character, ASCII or not; its entry must give
// "rep" in the standard form.
bool ChooseRepeat(const TerminalEntry& entry, bool xterm);

}  // namespace console
