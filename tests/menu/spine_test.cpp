// The title bar, the main loop's screen, the colour scheme and the exit
// report, cell by cell, on colour and monochrome displays.
#include "menu/exit_report.h"
#include "menu/menu_screen.h"
#include "menu_fixture.h"
#include "platform/platform.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace {

const std::string Title = " FWY Course Menu 5.0 ";

struct DisplayCase {
    uint8_t Mode;
    uint8_t TitleAttr;
};

class DisplayTest : public MenuTest, public ::testing::WithParamInterface<DisplayCase> {};

INSTANTIATE_TEST_SUITE_P(Displays, DisplayTest,
                         ::testing::Values(DisplayCase{3, 0x4F}, DisplayCase{7, 0x70}),
                         [](const auto& info) { return info.param.Mode == 7 ? "Monochrome" : "Colour"; });

void ExpectTitleBar(uint8_t attr) {
    EXPECT_EQ(testdouble::RowText(1), std::string(29, ' ') + Title + std::string(30, ' '));
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(testdouble::AttrAt(x, 1), attr) << "column " << x;
}

TEST_P(DisplayTest, TitleBarOverAClearedScreen) {
    UseVideoMode(GetParam().Mode);
    WriteColored(1, 5, 14, 1, "stale text");
    MoveCursor(40, 12);
    ShowTitle();
    ExpectTitleBar(GetParam().TitleAttr);
    for (int y = 2; y <= 25; ++y) ExpectCells(1, y, std::string(80, ' '), 0x07);
    EXPECT_EQ(testdouble::CursorX(), 1);
    EXPECT_EQ(testdouble::CursorY(), 1);
}

TEST_P(DisplayTest, MenuScreenHasBackgroundAndHelpLine) {
    UseVideoMode(GetParam().Mode);
    ShowMenuScreen();
    ExpectTitleBar(GetParam().TitleAttr);
    for (int y = 2; y <= 24; ++y) ExpectCells(1, y, std::string(80, '\xB0'), 0x07);
    ASSERT_EQ(HelpLine.size(), 75u);
    ExpectCells(1, 25, "  ", GetParam().TitleAttr);
    ExpectCells(3, 25, HelpLine, GetParam().TitleAttr);
    ExpectCells(78, 25, "   ", GetParam().TitleAttr);
}

TEST_P(DisplayTest, ExitReportLinesAndCodes) {
    UseVideoMode(GetParam().Mode);
    const char* lines[] = {
        "Exit Code 0: Normal termination.",       "Exit Code 1: Could not find PKUNZIP.EXE",
        "Exit Code 2: Could not find PKZIP.EXE",  "Exit Code 3: Could not find GOLF.EXE",
        "Exit Code 4: User aborted.",
    };
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        ShowMenuScreen();
        EXPECT_EQ(testdouble::RunUntilStop([&] { ExitReport(static_cast<ExitCode>(code)); }), code);
        ExpectTitleBar(GetParam().TitleAttr);
        ExpectCells(1, 2, std::string(80, ' '), 0x07);
        std::string line = lines[code];
        ExpectCells(1, 3, line + std::string(80 - line.size(), ' '), 0x07);
        for (int y = 4; y <= 25; ++y) ExpectCells(1, y, std::string(80, ' '), 0x07);
        EXPECT_EQ(testdouble::CursorX(), 1);
        EXPECT_EQ(testdouble::CursorY(), 4);
    }
}

TEST_F(MenuTest, ColourSchemeFollowsTheDisplay) {
    struct Pairs {
        uint8_t Mode;
        ColorPair Title, Frame, Item, Highlight;
    };
    for (const Pairs& want : {Pairs{3, {15, 4}, {14, 1}, {15, 1}, {15, 4}}, Pairs{7, {0, 7}, {0, 7}, {0, 7}, {7, 0}}}) {
        SCOPED_TRACE(static_cast<int>(want.Mode));
        UseVideoMode(want.Mode);
        for (auto [got, expected] : {std::pair{MenuColors.TitleColors, want.Title}, std::pair{MenuColors.FrameColors, want.Frame},
                                     std::pair{MenuColors.ItemColors, want.Item}, std::pair{MenuColors.HighlightColors, want.Highlight}}) {
            EXPECT_EQ(got.Fg, expected.Fg);
            EXPECT_EQ(got.Bg, expected.Bg);
        }
    }
}

}  // namespace
