// The course menu's program flow: start-up, then the main loop between the
// pick list and a game.
#pragma once

// Program entry: start-up, tool check, packing of loose courses, then the
// main loop. Ends only through ExitReport.
[[noreturn]] void RunMenu();
