// Prints what FWYMenu shows in a course directory after the given keys, as
// text: the picture of the pick list in the README is made with it, on a
// terminal of 80 x 24 (the common default size).
//
//   fwy_screen_picture [--rows N] DIR [KEY...]    (tmux key names: Down, PageDown, ...)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness/tmux_harness.h"

int main(int argc, char** argv) {
    int first = 1;
    int rows = 25;
    if (argc > 2 && std::string(argv[1]) == "--rows") {
        rows = std::atoi(argv[2]);
        first = 3;
    }
    if (argc <= first || rows < 1) {
        std::fprintf(stderr, "Usage: fwy_screen_picture [--rows N] DIR [KEY...]\n");
        return 2;
    }
    using namespace fwy::term;
    SessionOptions options;
    options.program = {std::string(FWY_BIN_DIR) + "/FWYMenu"};
    options.directory = argv[first];
    options.height = rows;
    options.environment["TZ"] = "UTC";
    TmuxSession session(options);
    if (!session.WaitFor(RowContains(3, "Courses:"))) {
        std::fprintf(stderr, "the pick list did not show:\n%s\n", session.LastScreen().Dump().c_str());
        return 1;
    }
    for (int i = first + 1; i < argc; ++i) {
        session.SendKeys({argv[i]});
        session.WaitStable();
    }
    const Screen& screen = session.Capture();
    for (int y = 1; y <= screen.height; ++y) std::printf("%s\n", screen.Row(y).c_str());
    session.SendKeys({"Escape"});
    session.WaitForExit();
    return 0;
}
