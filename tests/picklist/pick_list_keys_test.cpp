// The key table of the pick list, one key at a time: after each key the
// current entry and row, and every cell of the 18 list lines against the
// window invariants.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "picklist/heap_pool.h"
#include "picklist/pick_list.h"
#include "picklist_fixture.h"
#include "platform/double/test_double.h"
#include "screen/screen.h"

namespace {

using Keys = std::vector<uint8_t>;

// Extended keys as the keyboard gives them: 0, then the scan code.
const Keys Up{0, 72}, Down{0, 80}, PgUp{0, 73}, PgDn{0, 81}, Home{0, 71}, End{0, 79};
Keys Typed(char c) { return {static_cast<uint8_t>(c)}; }
Keys Code(uint8_t c) { return {c}; }

struct Step {
    Keys Raw;
    int16_t Entry;
    int16_t Row;
};

struct KeyCase {
    const char* Name;
    int Courses;
    std::vector<Step> Steps;
};

std::vector<Step> Repeat(const Keys& key, int times, int16_t entry, int16_t row, int16_t entryStep, int16_t rowStep) {
    std::vector<Step> steps;
    for (int i = 0; i < times; ++i) {
        entry = static_cast<int16_t>(entry + entryStep);
        row = static_cast<int16_t>(row + rowStep);
        steps.push_back({key, entry, row});
    }
    return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Courses are named a01, a02, a03, b04, ... (three to an initial).
const KeyCase Cases[] = {
    {"OneCourse", 1,
     {{Down, 1, 1}, {Up, 1, 1}, {PgDn, 1, 1}, {PgUp, 1, 1}, {End, 1, 1}, {Home, 1, 1},
      {Typed('a'), 1, 1}, {Typed('A'), 1, 1}, {Typed('b'), 1, 1}}},
    {"SeventeenCourses", 17,
     {{Down, 2, 2}, {Down, 3, 3}, {PgDn, 17, 17}, {Down, 17, 17}, {PgDn, 17, 17}, {Up, 16, 16},
      {PgUp, 1, 1}, {PgUp, 1, 1}, {Up, 1, 1}, {End, 17, 17}, {End, 17, 17}, {Home, 1, 1},
      {Typed('f'), 16, 16}, {Typed('F'), 16, 16}, {Typed('c'), 7, 7}, {Typed('c'), 7, 7}, {Home, 1, 1},
      {PgDn, 17, 17}}},
    {"EighteenCourses", 18,
     {{PgDn, 18, 18}, {Down, 18, 18}, {PgDn, 18, 18}, {End, 18, 18}, {Up, 17, 17}, {PgUp, 1, 1},
      {End, 18, 18}, {Home, 1, 1}, {Typed('f'), 16, 16}, {Typed('a'), 1, 1}, {Up, 1, 1}}},
    {"NineteenCoursesScroll", 19,
     Join({Repeat(Down, 17, 1, 1, 1, 1),
           {{Down, 19, 18}, {Down, 19, 18}},
           Repeat(Up, 17, 19, 18, -1, -1),
           {{Up, 1, 1}, {Up, 1, 1}, {PgDn, 18, 18}, {PgDn, 19, 18}, {PgUp, 2, 1}, {PgUp, 1, 1},
            {End, 19, 18}, {Home, 1, 1}, {Typed('g'), 19, 18}, {Typed('a'), 1, 1}, {Typed('f'), 16, 15},
            {Typed('a'), 1, 1}}})},
    {"SixtyCoursesPages", 60,
     {{PgDn, 18, 18}, {PgDn, 35, 18}, {PgDn, 52, 18}, {PgDn, 60, 18}, {PgDn, 60, 18},
      {PgUp, 43, 1}, {PgUp, 26, 1}, {PgUp, 9, 1}, {PgUp, 1, 1}, {PgUp, 1, 1}, {Home, 1, 1},
      {End, 60, 18}, {End, 60, 18}, {Up, 59, 17}, {PgDn, 60, 18}, {Up, 59, 17}, {Home, 1, 1},
      {Down, 2, 2}, {PgDn, 18, 18}, {Up, 17, 17}, {PgUp, 1, 1}}},
    {"SixtyCoursesInitials", 60,
     {{Typed('m'), 37, 1}, {Typed('m'), 37, 1}, {Down, 38, 2}, {Typed('m'), 37, 1}, {PgDn, 54, 18},
      {Typed('r'), 52, 10}, {Typed('R'), 52, 10}, {Typed('r'), 52, 10}, {Typed('t'), 58, 16},
      {Typed('z'), 58, 16}, {Typed(' '), 58, 16}, {Code(127), 58, 16}, {Typed('0'), 58, 16},
      {Typed('p'), 46, 4}, {Typed('n'), 40, 1}, {Typed('a'), 1, 1}, {Typed('b'), 4, 1}}},
    {"SixtyCoursesScroll", 60,
     Join({Repeat(Down, 17, 1, 1, 1, 1), Repeat(Down, 5, 18, 18, 1, 0), Repeat(Up, 17, 23, 18, -1, -1),
           Repeat(Up, 5, 6, 1, -1, 0), {{Up, 1, 1}}})},
    {"CharactersActAsCommandCodes", 60,
     {{Code(208), 2, 2}, {Code(209), 18, 18}, {Code(208), 19, 18}, {Code(207), 60, 18},
      {Code(200), 59, 17}, {Code(201), 43, 1}, {Code(200), 42, 1}, {Code(199), 1, 1}}},
    {"SkippedAndIgnoredKeys", 60,
     {{{0, 128, 0, 129, 0, 130, 0, 131, 0, 132, 0, 80}, 2, 2},
      {{0, 132, 208}, 3, 3},
      {{0, 128, 'm'}, 37, 1},
      {{0, 75}, 37, 1},    // Left
      {{0, 77}, 37, 1},    // Right
      {{0, 59}, 37, 1},    // F1
      {{0, 127}, 37, 1},   // 128 + 127 = 255
      {{0, 1}, 37, 1},     // 129
      {Code(128), 37, 1},
      {Code(255), 37, 1},
      {Code(1), 37, 1},
      {Code(8), 37, 1},
      {Code(9), 37, 1},
      {Code(32), 37, 1},
      {Code(202), 37, 1},
      {Code(210), 37, 1},
      {Home, 1, 1}}},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class KeyTableTest : public PickListTest, public ::testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_P(KeyTableTest, EachKeyKeepsTheWindowInvariants) {
    const KeyCase& c = GetParam();
    std::vector<std::string> entries = MakeCourses(c.Courses);
    PickListState state{};
    Load(state);
    ExpectWindowShows(state, entries);

    int stepNumber = 0;
    for (const Step& step : c.Steps) {
        ++stepNumber;
        SCOPED_TRACE("step " + std::to_string(stepNumber));
        testdouble::QueueKeys(step.Raw);
        bool done = false;
        Text<8> result{};
        uint8_t key = ReadCommandKey();
        HandleCommandKey(state, key, done, result);
        ASSERT_EQ(testdouble::KeysLeft(), 0u) << "the whole key is read";
        EXPECT_FALSE(done);
        ASSERT_EQ(state.CurrentEntry, step.Entry);
        ASSERT_EQ(state.CurrentRow, step.Row);
        ExpectWindowShows(state, entries);
        if (HasFatalFailure()) return;
    }
    ReleasePool(state.PoolMark);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyTableTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Marks one cell of every list line with a character and attribute that no
// drawing uses, to see after a key which lines were moved and which drawn.
constexpr int MarkColumn = 40;
uint8_t MarkChar(int line) { return static_cast<uint8_t>(line); }
uint8_t MarkAttr(int line) { return static_cast<uint8_t>(0x20 + line); }

void MarkLines() {
    for (int r = 1; r <= ListLines; ++r) {
        uint8_t cell[2] = {MarkChar(r), 0};
        WriteAttrText(MarkColumn, static_cast<uint8_t>(3 + r), MarkAttr(r), TextRef(cell, 1));
    }
}

struct RedrawCase {
    const char* Name;
    std::vector<Keys> Before;
    Keys Key;
    // For each list line 1..18: the line whose mark it shows afterwards, or
    // 0 when it was drawn anew.
    std::vector<int> Source;
};

std::vector<Keys> Times(const Keys& key, int n) { return std::vector<Keys>(static_cast<size_t>(n), key); }

std::vector<int> Unmoved(std::initializer_list<int> drawn) {
    std::vector<int> source;
    for (int r = 1; r <= ListLines; ++r) source.push_back(r);
    for (int r : drawn) source[static_cast<size_t>(r - 1)] = 0;
    return source;
}

std::vector<int> AllDrawn() { return std::vector<int>(ListLines, 0); }

const RedrawCase RedrawCases[] = {
    {"DownWithinThePage", {}, Down, Unmoved({1, 2})},
    {"UpWithinThePage", Times(Down, 4), Up, Unmoved({4, 5})},
    {"PgDnWithinThePage", Times(Down, 4), PgDn, Unmoved({5, 18})},
    {"PgUpWithinThePage", Times(Down, 4), PgUp, Unmoved({1, 5})},
    // Lines 2..17 move up one row; 17 and 18 are drawn.
    {"DownOnTheBottomLineScrolls", Times(Down, 17), Down,
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 0}},
    // Lines 2..17 move down one row; 1 and 2 are drawn.
    {"UpOnTheTopLineScrolls", {PgDn, PgDn, PgUp}, Up,
     {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    {"PgDnOnTheBottomLineRedrawsAll", {PgDn}, PgDn, AllDrawn()},
    {"PgUpOnTheTopLineRedrawsAll", {PgDn, PgDn, PgUp}, PgUp, AllDrawn()},
    {"HomeRedrawsAll", Times(Down, 4), Home, AllDrawn()},
    {"EndRedrawsAll", {}, End, AllDrawn()},
    {"AnInitialOnTheScreenRedrawsAll", {}, Typed('b'), AllDrawn()},
    {"NothingToDoDrawsNothing", {}, Up, Unmoved({})},
    {"AnUnknownInitialDrawsNothing", {}, Typed('Q'), Unmoved({})},
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.Name; }

class RedrawTest : public PickListTest, public ::testing::WithParamInterface<RedrawCase> {};

}  // namespace

TEST_P(RedrawTest, OnlyTheNeededLinesAreDrawn) {
    const RedrawCase& c = GetParam();
    std::vector<std::string> entries = MakeCourses(60);
    PickListState state{};
    Load(state);
    bool done = false;
    Text<8> result{};
    for (const Keys& key : c.Before) {
        testdouble::QueueKeys(key);
        HandleCommandKey(state, ReadCommandKey(), done, result);
    }
    const int16_t oldTop = static_cast<int16_t>(state.CurrentEntry - state.CurrentRow + 1);
    MarkLines();
    testdouble::QueueKeys(c.Key);
    HandleCommandKey(state, ReadCommandKey(), done, result);
    const int16_t top = static_cast<int16_t>(state.CurrentEntry - state.CurrentRow + 1);

    for (int r = 1; r <= ListLines; ++r) {
        SCOPED_TRACE("list line " + std::to_string(r));
        const int row = 3 + r;
        const int source = c.Source[static_cast<size_t>(r - 1)];
        const std::string line = " " + entries[static_cast<size_t>(top + r - 2)] + " ";
        if (source == 0) {
            EXPECT_EQ(testdouble::RowText(row, 26, 54), line);
        } else {
            EXPECT_EQ(testdouble::CharAt(MarkColumn, row), MarkChar(source));
            EXPECT_EQ(testdouble::AttrAt(MarkColumn, row), MarkAttr(source));
            // Apart from the mark, the line shows the entry it came with.
            const std::string before = " " + entries[static_cast<size_t>(oldTop + source - 2)] + " ";
            std::string shown = testdouble::RowText(row, 26, 54);
            shown[MarkColumn - 26] = before[MarkColumn - 26];
            EXPECT_EQ(shown, before);
            EXPECT_EQ(shown, line) << "a moved line shows the entry the invariants put there";
        }
    }
    ReleasePool(state.PoolMark);
}

INSTANTIATE_TEST_SUITE_P(Keys, RedrawTest, ::testing::ValuesIn(RedrawCases),
                         [](const auto& info) { return std::string(info.param.Name); });
